// The answers of an unattended run: what the user would choose on the pages, read from
// answers files and standard input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pages/Atmselect.h"
#include "pages/Lineselect.h"
#include "pages/Modeselect.h"

// What the user would choose. An empty text or choice means "not given": the page keeps
// what it offers by itself.
struct UnattendedAnswers {
    std::string Address;                            // base address for the device library
    std::string Port;
    std::string Password;                           // new administrator password (base without one)
    std::string DeviceName;
    std::optional<LineChoice> Line;
    std::optional<bool> InternalModem;
    std::optional<ModeChoice> Mode;                 // external modem, or CATV/FTTH/LAN
    std::optional<bool> Dialup;
    std::string Provider;                           // a provider entry of the profile file
    std::string AtmName;                            // internal modem: setting name,
    std::optional<AtmMethod> Method;                //   method,
    std::optional<AtmEncapsulation> Encapsulation;  //   encapsulation,
    std::string Vci;                                //   VCI and VPI as typed (the page checks them)
    std::string Vpi;
    std::string AdminPassword;                      // existing administrator password (base with one)
};

// The largest answers file read; standard input is held to the same size.
constexpr std::uintmax_t MaxAnswersFileBytes = 1024 * 1024;

// The source name that reads the answers from standard input.
constexpr const char* StandardInputAnswers = "-";

// Reads the [Answers] section of the file, UTF-8 text (a byte-order mark is skipped, a
// file with the UTF-16LE mark converted). False, with the reason in error, when the
// file is missing or not such a text, has no [Answers] section (or two), holds a line
// that is neither a key=value, a [section] header, a ';' comment nor blank, a key the
// runner does not know or one given twice, or a value not among those allowed. The
// reason names the file, the line and the key, and never repeats a value.
bool LoadAnswers(const char* path, UnattendedAnswers& answers, std::string& error);

// The answers of several sources in order: paths, and StandardInputAnswers for
// standardInput (once at most). A key given in a later source replaces the one of an
// earlier source, also with an empty value; a key no later source gives stays. Each
// source is read and checked by the rules of one answers file, and a refusal names the
// source (its path, or standard input) and the line.
bool LoadAnswers(const std::vector<std::string>& sources, UnattendedAnswers& answers, std::string& error,
                 std::FILE* standardInput = stdin);

// The base a run works on, and who named it: "environment" (VARNOX_BASE_ADDRESS,
// VARNOX_BASE_PORT), "answers" (Address, Port) or "library" (neither: the device
// library's own settings, QLNSYS.INI or the factory address). An empty address or port
// is left to the device library's settings.
struct BaseTarget {
    std::string Address;
    std::string Port;
    std::string Source = "library";
};

// Points the device library at one base, named in one place. The environment, when it
// names the base (either variable set), is that place; answers that also name it must
// name the same base (each of their Address and Port equal to the environment's), else
// false with both named in error and nothing changed. Without the environment the
// answers' Address and Port are set into it for the library; without either, the
// library decides.
bool PointDeviceLibraryAtBase(const UnattendedAnswers& answers, BaseTarget& target, std::string& error);
