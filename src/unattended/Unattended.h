// Unattended runs: the wizard's own pages, driven through the headless front-end the
// way a user would drive them, with the answers taken from a file. Prints each page's
// headline, the registration's progress lines and every message.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "pages/Atmselect.h"
#include "pages/Lineselect.h"
#include "pages/Modeselect.h"
#include "ui/headless/HeadlessFrontEnd.h"

class TfrmStart;
class TfrmBaseSecurity;
class TfrmSetting;
class TfrmEnd;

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

// The largest answers file read.
constexpr std::uintmax_t MaxAnswersFileBytes = 1024 * 1024;
// The largest profile file (VARNOX.INI) a run accepts; the POSIX profile reader takes a
// larger one for no file at all.
constexpr std::uintmax_t MaxProfileFileBytes = 1024 * 1024;

// Reads the [Answers] section of the file, UTF-8 text (a byte-order mark is skipped, a
// file with the UTF-16LE mark converted). False, with the reason in error, when the
// file is missing, not such a text, or a value is not one of those allowed (the reason
// never repeats a password).
bool LoadAnswers(const char* path, UnattendedAnswers& answers, std::string& error);

// Where the device library looks for the base: the environment (VARNOX_BASE_ADDRESS,
// VARNOX_BASE_PORT) when it names it, else the answers file's Address and Port, else the
// library's own settings. Each variable is decided on its own.
void PointDeviceLibraryAtBase(const UnattendedAnswers& answers);

// Exit codes of an unattended run.
enum UnattendedExit : int {
    UnattendedDone = 0,         // registered, finish button clicked
    UnattendedAlreadyRunning = 1,
    UnattendedUsage = 2,        // bad command line or answers file
    UnattendedFailed = 3,       // the wizard stopped before the end
};

class UnattendedRun {
public:
    UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd, std::ostream& out);
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // Runs the wizard with these arguments (argument 0 the program's path) to its end.
    // A profile file in the program directory that the wizard could not read (not a
    // regular file, larger than MaxProfileFileBytes, unreadable) stops the run before it
    // starts, with UnattendedUsage: the wizard would go on as if there were none.
    int Run(int argc, char** argv);
    // Why the run did not reach the end (empty after a success).
    const std::string& Failure() const { return failure_; }

private:
    bool Idle();
    void ActOnPage(WizardPage& page);
    void ModalShown(ui::Form& form);
    ui::ModalResult MessageShown(const ui::headless::MessageBoxRecord& box);
    void PropertyChanged(ui::Control& control, ui::Property property);
    void FormShown(ui::Form& form);
    void PrintHeadline(const WizardPage& page);
    void PrintProgress(const TfrmSetting& page);
    void Fail(std::string reason);

    void OnStart(TfrmStart& page);
    void OnSecurity(TfrmBaseSecurity& page);
    void OnLine(TfrmLineSelect& page);
    void OnMode(TfrmModeSelect& page);
    void OnModemParameters(TfrmATMSelect& page);
    void OnConfirmation(TfrmSetting& page);
    void OnEnd(TfrmEnd& page);
    // Fails the run with the reason when the page refused what was asked of it.
    bool Done(bool done, const std::string& reason);
    // Done for a text entry: the reason names the answers-file keys and, where the page
    // refused the text itself, why.
    bool Entered(const WizardPage& page, bool done, const char* keys);

    const UnattendedAnswers& answers_;
    ui::headless::HeadlessFrontEnd& frontEnd_;
    std::ostream& out_;
    std::string failure_;
    std::string lastMessage_;
    std::string lastHeadline_;
    const WizardPage* actedOn_ = nullptr;
    int pagesShown_ = 0;
    int pagesShownWhenActed_ = -1;
    size_t progressPrinted_ = 0;
    int passwordPrompts_ = 0;
    bool finished_ = false;
};
