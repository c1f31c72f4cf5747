#include "unattended/Answers.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace {

// An empty value (not given), or one of the allowed words compared without case, which
// names the choice.
template <class Choice>
bool Parse(const std::string& value, std::initializer_list<std::pair<const char*, Choice>> words,
           std::optional<Choice>& choice) {
    choice.reset();
    if (value.empty()) return true;
    const std::string word = platform::FoldAscii(value);
    for (const auto& [allowed, meaning] : words) {
        if (word == allowed) {
            choice = meaning;
            return true;
        }
    }
    return false;
}

bool ParseYesNo(const std::string& value, std::optional<bool>& choice) {
    return Parse(value, {std::pair{"yes", true}, {"no", false}}, choice);
}

bool AllDigits(const std::string& value) {
    if (value.empty()) return true;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace
// ---- The answers file ------------------------------------------------------------------
//
// The answers file is UTF-8 text, and its values go to the pages (which hold UTF-8) as
// they stand. A UTF-8 byte-order mark at its start is skipped, and a file saved as
// UTF-16LE with its mark (what Windows editors call "Unicode") is converted. The runner
// reads the file itself rather than through the profile functions, so that it reads the
// same on every system: Windows's own reader would decode it in the ANSI code page and
// keep a UTF-8 mark in front of the first line. The lines follow the rules of the
// profile files all the same.

namespace {

constexpr const char* AnswersSection = "answers";

// The line (from 1) of the first byte that does not belong to well-formed UTF-8, or 0.
std::size_t FirstNonUtf8Line(std::string_view text) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') ++line;
        std::size_t length = 1;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // no overlong forms
            if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else if (c >= 0x80) {
            return line;
        }
        if (i + length > text.size()) return line;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return line;
        }
        i += length;
    }
    return 0;
}

// The bytes of an answers file, or false with the reason. An answers file is a few
// lines: anything else (a directory, a device that never ends, a huge file) is refused
// before it is read.
bool ReadAnswersFile(const char* path, const std::string& name, std::string& bytes, std::string& error) {
    const platform::FileOnDisk file = platform::ExamineFile(path);
    if (file.kind != platform::FileOnDisk::Regular) {
        error = file.kind == platform::FileOnDisk::Missing ? name + " does not exist"
                : file.kind == platform::FileOnDisk::Other ? name + " is not a regular file"
                                                           : "cannot read " + name;
        return false;
    }
    if (file.size > MaxAnswersFileBytes) {
        error = name + " is larger than 1 MiB";
        return false;
    }
    if (!platform::ReadFileBytes(path, MaxAnswersFileBytes + 1, bytes)) {
        error = "cannot read " + name;
        return false;
    }
    if (bytes.size() > MaxAnswersFileBytes) {  // it grew since
        error = name + " is larger than 1 MiB";
        return false;
    }
    return true;
}

// The bytes of a stream (standard input) to its end, held to the size of an answers file:
// a pipe that never ends is refused once it has given more.
bool ReadAnswersStream(std::FILE* stream, const std::string& name, std::string& bytes, std::string& error) {
    bytes.assign(MaxAnswersFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = stream ? std::fread(bytes.data() + got, 1, bytes.size() - got, stream) : 0;
        if (n == 0) break;
        got += n;
    }
    if (!stream || std::ferror(stream)) {
        error = "cannot read " + name;
        return false;
    }
    bytes.resize(got);
    if (bytes.size() > MaxAnswersFileBytes) {
        error = name + " is larger than 1 MiB";
        return false;
    }
    return true;
}

// The text of an answers source's bytes, or false with the reason.
bool DecodeAnswers(const std::string& bytes, const std::string& name, std::string& text, std::string& error) {
    const std::string_view utf8Mark = "\xEF\xBB\xBF";
    const std::string_view utf16Mark = "\xFF\xFE";
    if (bytes.compare(0, utf16Mark.size(), utf16Mark) == 0) {
        if (!platform::Utf16LeToUtf8(std::string_view(bytes).substr(utf16Mark.size()), text, platform::Utf16Faults::Reject)) {
            error = name + " is not UTF-16 text, as its byte-order mark says";
            return false;
        }
    } else {
        text = bytes.compare(0, utf8Mark.size(), utf8Mark) == 0 ? bytes.substr(utf8Mark.size()) : bytes;
        if (const std::size_t line = FirstNonUtf8Line(text)) {
            error = name + " is not UTF-8 text (line " + std::to_string(line) + ")";
            return false;
        }
    }
    // A value with a NUL in it would be cut short there by any C string on its way.
    if (text.find('\0') != std::string::npos) {
        error = name + " holds a NUL byte";
        return false;
    }
    return true;
}

bool IsAnswersBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view TrimAnswer(std::string_view text) {
    while (!text.empty() && IsAnswersBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAnswersBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One answer as a source gives it: the key lower-case, its value, and where it stands
// (the source's name and the line, from 1), so that a refused value can be found.
struct AnswerKey {
    std::string name;
    std::string value;
    std::string source;
    std::size_t line = 0;
};
using AnswerKeys = std::vector<AnswerKey>;

// Every key an answers file may hold, lower-case. A key not among them is a typo that
// would otherwise leave its page as it offers itself and the run succeed all the same.
constexpr const char* KnownAnswerKeys[] = {
    "address", "port", "password", "devicename", "line", "internalmodem", "mode", "dialup",
    "provider", "atmname", "method", "encapsulation", "vci", "vpi", "adminpassword",
};

bool IsKnownAnswerKey(const std::string& name) {
    return std::any_of(std::begin(KnownAnswerKeys), std::end(KnownAnswerKeys),
                       [&name](const char* known) { return name == known; });
}

std::string Where(const std::string& source, std::size_t line) {
    return source + ", line " + std::to_string(line);
}

// The keys of the [Answers] section, lower-case, with their values, in file order, or
// false with the reason. The lines follow the profile files: CR and LF each end a line;
// blank lines and lines that start with ';' are comments; a header runs from '[' to the
// line's last ']'; blanks around names and values go, and so does a matching pair of
// quotes around a value. Nothing is guessed beyond that: every other line is a key, a
// '=' and a value (empty is allowed); a key of [Answers] must be one the runner knows
// and stand once; the section itself must be there, once. Other sections are not read,
// though their lines must have the same shape, and no key stands before the first
// header. A reason names the source, the line and the key, never a value (it may be a
// password).
bool AnswersSectionOf(std::string_view text, const std::string& source, AnswerKeys& keys, std::string& error) {
    keys.clear();
    bool inside = false, sectionSeen = false, anySection = false;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimAnswer(text.substr(pos, end - pos));
        // CR LF is one line end; a CR or an LF alone is one too.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        pos = end + 1;
        ++number;
        if (line.empty() || line.front() == ';') continue;
        const std::size_t close = line.front() == '[' ? line.rfind(']') : std::string_view::npos;
        if (close != std::string_view::npos) {
            const std::string_view rest = TrimAnswer(line.substr(close + 1));
            if (!rest.empty() && rest.front() != ';') {
                error = Where(source, number) + ": text after the section header";
                return false;
            }
            anySection = true;
            inside = platform::FoldAscii(std::string(TrimAnswer(line.substr(1, close - 1)))) == AnswersSection;
            if (inside && sectionSeen) {
                error = Where(source, number) + ": a second [Answers] section";
                return false;
            }
            sectionSeen = sectionSeen || inside;
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string_view::npos ? std::string() : std::string(TrimAnswer(line.substr(0, equals)));
        if (key.empty()) {
            error = Where(source, number) + ": not a key=value line, a [section] header or a ; comment";
            return false;
        }
        if (!anySection) {
            error = Where(source, number) + ": " + key + " stands before the [Answers] section";
            return false;
        }
        if (!inside) continue;
        const std::string name = platform::FoldAscii(key);
        if (!IsKnownAnswerKey(name)) {
            error = Where(source, number) + ": unknown key " + key;
            return false;
        }
        const auto earlier = std::find_if(keys.begin(), keys.end(), [&name](const AnswerKey& k) { return k.name == name; });
        if (earlier != keys.end()) {
            error = Where(source, number) + ": " + key + " is given again (first on line " + std::to_string(earlier->line) + ")";
            return false;
        }
        std::string_view value = TrimAnswer(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        keys.push_back({name, std::string(value), source, number});
    }
    if (!sectionSeen) {
        error = source + " has no [Answers] section";
        return false;
    }
    return true;
}

// The answers the keys give, or false with the reason when a value is not one of those
// allowed; the reason names where the value stands.
bool Interpret(const AnswerKeys& keys, UnattendedAnswers& a, std::string& error) {
    const auto find = [&keys](const char* key) -> const AnswerKey* {
        for (const AnswerKey& k : keys)
            if (k.name == key) return &k;
        return nullptr;
    };
    const auto read = [&find](const char* key) {
        const AnswerKey* k = find(key);
        return k ? k->value : std::string();
    };
    a.Address = read("address");
    a.Port = read("port");
    a.Password = read("password");
    a.DeviceName = read("devicename");
    a.Provider = read("provider");
    a.AtmName = read("atmname");
    a.Vci = read("vci");
    a.Vpi = read("vpi");
    a.AdminPassword = read("adminpassword");

    struct Check {
        const char* key;
        bool ok;
        const char* message;
    };
    const Check checks[] = {
        {"line",
         Parse(read("line"),
               {std::pair{"adsl", LineChoice::Adsl}, {"catv", LineChoice::Catv}, {"ftth", LineChoice::Ftth},
                {"lan", LineChoice::Lan}},
               a.Line),
         "Line must be adsl, catv, ftth or lan"},
        {"internalmodem", ParseYesNo(read("internalmodem"), a.InternalModem), "InternalModem must be yes or no"},
        {"mode", Parse(read("mode"), {std::pair{"pppoe", ModeChoice::Pppoe}, {"router", ModeChoice::Router}}, a.Mode),
         "Mode must be pppoe or router"},
        {"dialup", ParseYesNo(read("dialup"), a.Dialup), "Dialup must be yes or no"},
        {"method", Parse(read("method"), {std::pair{"pppoa", AtmMethod::Pppoa}, {"pppoe", AtmMethod::Pppoe}}, a.Method),
         "Method must be pppoa or pppoe"},
        {"encapsulation",
         Parse(read("encapsulation"), {std::pair{"llc", AtmEncapsulation::Llc}, {"vc", AtmEncapsulation::Vc}},
               a.Encapsulation),
         "Encapsulation must be llc or vc"},
        {"port", AllDigits(a.Port), "Port must be a number"},
    };
    for (const Check& check : checks) {
        if (!check.ok) {
            const AnswerKey* k = find(check.key);
            error = k ? Where(k->source, k->line) + ": " + check.message : check.message;
            return false;
        }
    }
    return true;
}

// A path as a reason shows it: UTF-8, as every report is (Windows paths are Shift-JIS).
std::string ShownPath(const std::string& path) { return platform::PathToUtf8(path); }

// The keys of one source (a path, or StandardInputAnswers), each checked as an answers
// file's: a refusal always names the source.
bool ReadSource(const std::string& source, std::FILE* standardInput, AnswerKeys& keys, std::string& error) {
    const bool fromInput = source == StandardInputAnswers;
    const std::string name = fromInput ? std::string("standard input") : "the answers file " + ShownPath(source);
    std::string bytes, text;
    const bool read = fromInput ? ReadAnswersStream(standardInput, name, bytes, error)
                                : ReadAnswersFile(source.c_str(), name, bytes, error);
    if (!read || !DecodeAnswers(bytes, name, text, error)) return false;
    if (!AnswersSectionOf(text, name, keys, error)) return false;
    UnattendedAnswers checked;
    return Interpret(keys, checked, error);
}

}  // namespace

bool LoadAnswers(const char* path, UnattendedAnswers& answers, std::string& error) {
    AnswerKeys keys;
    return ReadSource(path ? path : "", nullptr, keys, error) && Interpret(keys, answers, error);
}

bool LoadAnswers(const std::vector<std::string>& sources, UnattendedAnswers& answers, std::string& error,
                 std::FILE* standardInput) {
    if (std::count(sources.begin(), sources.end(), StandardInputAnswers) > 1) {
        error = "standard input can give answers once";
        return false;
    }
    AnswerKeys merged;
    for (const std::string& source : sources) {
        AnswerKeys keys;
        if (!ReadSource(source, standardInput, keys, error)) return false;
        for (AnswerKey& key : keys) {
            const auto it = std::find_if(merged.begin(), merged.end(),
                                         [&key](const AnswerKey& k) { return k.name == key.name; });
            if (it != merged.end())
                *it = std::move(key);
            else
                merged.push_back(std::move(key));
        }
    }
    return Interpret(merged, answers, error);
}

namespace {

// A port as a number names the same port with or without leading zeros.
std::string SamePortForm(const std::string& port) {
    const std::size_t first = port.find_first_not_of('0');
    return AllDigits(port) && !port.empty() ? (first == std::string::npos ? "0" : port.substr(first)) : port;
}

std::string Named(const char* name, const std::string& value) {
    return std::string(name) + "=" + (value.empty() ? "(not set)" : value);
}

}  // namespace

bool PointDeviceLibraryAtBase(const UnattendedAnswers& answers, BaseTarget& target, std::string& error) {
    const std::string envAddress = platform::ProcessEnv("VARNOX_BASE_ADDRESS");
    const std::string envPort = platform::ProcessEnv("VARNOX_BASE_PORT");
    if (!envAddress.empty() || !envPort.empty()) {
        const bool addressDiffers = !answers.Address.empty() && answers.Address != envAddress;
        const bool portDiffers = !answers.Port.empty() && SamePortForm(answers.Port) != SamePortForm(envPort);
        if (addressDiffers || portDiffers) {
            error = "the environment names the base " + Named("VARNOX_BASE_ADDRESS", envAddress) + " " +
                    Named("VARNOX_BASE_PORT", envPort) + ", the answers another: " + Named("Address", answers.Address) +
                    " " + Named("Port", answers.Port) + "; name the base in one place";
            return false;
        }
        target = {envAddress, envPort, "environment"};
        return true;
    }
    if (!answers.Address.empty() || !answers.Port.empty()) {
        if (!answers.Address.empty()) platform::SetProcessEnv("VARNOX_BASE_ADDRESS", answers.Address.c_str());
        if (!answers.Port.empty()) platform::SetProcessEnv("VARNOX_BASE_PORT", answers.Port.c_str());
        target = {answers.Address, answers.Port, "answers"};
        return true;
    }
    target = {"", "", "library"};
    return true;
}
