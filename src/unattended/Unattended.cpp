#include "unattended/Unattended.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/PageFrame.h"
#include "app/Parent.h"
#include "common/Environment.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "pages/Start.h"
#include "platform/Text.h"
#include "state/WizardState.h"
#include "ui/Application.h"
#include "ui/UserInput.h"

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

// Texts typed into the pages, shown on the screen as they stand.
void Indented(std::ostream& out, const char* mark, const std::string& text) {
    out << mark;
    for (char c : text) {
        out << c;
        if (c == '\n') out << "   ";
    }
    out << '\n' << std::flush;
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

// What a path names. The C library's stat takes the path as the program was given it on
// both systems (on Windows in the ANSI code page), which std::filesystem does not.
struct FileOnDisk {
    enum Kind { Missing, Regular, Other, Unknown } kind;
    std::uintmax_t size;
};

FileOnDisk Examine(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0) return {errno == ENOENT || errno == ENOTDIR ? FileOnDisk::Missing : FileOnDisk::Unknown, 0};
    if (!S_ISREG(info.st_mode)) return {FileOnDisk::Other, 0};
    return {FileOnDisk::Regular, static_cast<std::uintmax_t>(info.st_size)};
}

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

// The text of the answers file, or false with the reason. An answers file is a few
// lines: anything else (a directory, a device that never ends, a huge file) is refused
// before it is read.
bool ReadAnswersText(const char* path, std::string& text, std::string& error) {
    const std::string name = std::string("the answers file ") + path;
    const FileOnDisk file = Examine(path);
    if (file.kind != FileOnDisk::Regular) {
        error = file.kind == FileOnDisk::Missing ? name + " does not exist"
                : file.kind == FileOnDisk::Other ? name + " is not a regular file"
                                                 : "cannot read " + name;
        return false;
    }
    if (file.size > MaxAnswersFileBytes) {
        error = name + " is larger than 1 MiB";
        return false;
    }
    std::string bytes(MaxAnswersFileBytes + 1, '\0');
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in.good()) {
            error = "cannot read " + name;
            return false;
        }
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::exception&) {  // a read error, which the library may throw
        error = "cannot read " + name;
        return false;
    }
    if (bytes.size() > MaxAnswersFileBytes) {  // it grew since
        error = name + " is larger than 1 MiB";
        return false;
    }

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

// The keys of the [Answers] section, lower-case, with their values, in file order. The
// rules are those of the profile files: CR and LF each end a line; blank lines and lines
// that start with ';' are comments; a header runs from '[' to the line's last ']'; only
// the first [Answers] section counts; blanks around names and values go, and so does a
// matching pair of quotes around a value; a line without '=' names a key that has no
// value, which reads as empty.
using AnswerKeys = std::vector<std::pair<std::string, std::string>>;

AnswerKeys AnswersSectionOf(std::string_view text) {
    AnswerKeys keys;
    bool inside = false;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimAnswer(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        const std::size_t close = line.front() == '[' ? line.rfind(']') : std::string_view::npos;
        if (close != std::string_view::npos) {
            if (inside) break;
            inside = platform::FoldAscii(std::string(TrimAnswer(line.substr(1, close - 1)))) == AnswersSection;
            continue;
        }
        if (!inside) continue;
        const std::size_t equals = line.find('=');
        std::string_view value = equals == std::string_view::npos ? std::string_view() : TrimAnswer(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        keys.emplace_back(platform::FoldAscii(std::string(TrimAnswer(line.substr(0, equals)))), std::string(value));
    }
    return keys;
}

// The first value of the key (lower-case), or empty.
std::string Answer(const AnswerKeys& keys, const char* key) {
    for (const auto& [name, value] : keys)
        if (name == key) return value;
    return {};
}

}  // namespace

bool LoadAnswers(const char* path, UnattendedAnswers& a, std::string& error) {
    std::string text;
    if (!ReadAnswersText(path, text, error)) return false;
    const AnswerKeys keys = AnswersSectionOf(text);
    const auto read = [&keys](const char* key) { return Answer(keys, key); };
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
        bool ok;
        const char* message;
    };
    const Check checks[] = {
        {Parse(read("line"),
               {std::pair{"adsl", LineChoice::Adsl}, {"catv", LineChoice::Catv}, {"ftth", LineChoice::Ftth},
                {"lan", LineChoice::Lan}},
               a.Line),
         "Line must be adsl, catv, ftth or lan"},
        {ParseYesNo(read("internalmodem"), a.InternalModem), "InternalModem must be yes or no"},
        {Parse(read("mode"), {std::pair{"pppoe", ModeChoice::Pppoe}, {"router", ModeChoice::Router}}, a.Mode),
         "Mode must be pppoe or router"},
        {ParseYesNo(read("dialup"), a.Dialup), "Dialup must be yes or no"},
        {Parse(read("method"), {std::pair{"pppoa", AtmMethod::Pppoa}, {"pppoe", AtmMethod::Pppoe}}, a.Method),
         "Method must be pppoa or pppoe"},
        {Parse(read("encapsulation"), {std::pair{"llc", AtmEncapsulation::Llc}, {"vc", AtmEncapsulation::Vc}},
               a.Encapsulation),
         "Encapsulation must be llc or vc"},
        {AllDigits(a.Port), "Port must be a number"},
    };
    for (const Check& check : checks) {
        if (!check.ok) {
            error = check.message;
            return false;
        }
    }
    return true;
}

void PointDeviceLibraryAtBase(const UnattendedAnswers& answers) {
    const std::pair<const char*, const std::string*> settings[] = {
        {"VARNOX_BASE_ADDRESS", &answers.Address},
        {"VARNOX_BASE_PORT", &answers.Port},
    };
    for (const auto& [variable, value] : settings) {
        if (devlibs::GetEnvVar(variable).empty() && !value->empty()) devlibs::SetEnvVar(variable, value->c_str());
    }
}

// ---- The run ---------------------------------------------------------------------------

UnattendedRun::UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd,
                             std::ostream& out)
    : answers_(answers), frontEnd_(frontEnd), out_(out) {
    frontEnd_.OnIdle = [this] { return Idle(); };
    frontEnd_.OnModalShown = [this](ui::Form& form) { ModalShown(form); };
    frontEnd_.OnMessageBox = [this](const ui::headless::MessageBoxRecord& box) { return MessageShown(box); };
    frontEnd_.OnPropertyChanged = [this](ui::Control& c, ui::Property p) { PropertyChanged(c, p); };
    frontEnd_.OnFormShown = [this](ui::Form& form) { FormShown(form); };
}

UnattendedRun::~UnattendedRun() { frontEnd_.ClearScript(); }

namespace {

// The profile file of the program directory that argument 0 names, as the wizard finds it.
// A missing one is the wizard's ordinary case; one that is there must be readable.
bool CheckProfileFile(const char* programPath, std::string& error) {
    SetProgramDir(programPath);
    FormIniPath();
    const std::string path = WizardState.IniPath;
    const std::string name = "the profile file " + path;
    const FileOnDisk file = Examine(path.c_str());
    if (file.kind == FileOnDisk::Missing) return true;
    if (file.kind != FileOnDisk::Regular) {
        error = file.kind == FileOnDisk::Other ? name + " is not a regular file" : "cannot read " + name;
        return false;
    }
    if (file.size > MaxProfileFileBytes) {
        error = name + " is larger than 1 MiB";
        return false;
    }
    if (!std::ifstream(path, std::ios::binary).good()) {
        error = "cannot read " + name;
        return false;
    }
    return true;
}

}  // namespace

int UnattendedRun::Run(int argc, char** argv) {
    if (!CheckProfileFile(argc > 0 ? argv[0] : "", failure_)) return UnattendedUsage;
    if (RunWizard(argc, argv, frontEnd_, &StartPage) == 1) return UnattendedAlreadyRunning;
    if (finished_) return UnattendedDone;
    if (failure_.empty()) {
        failure_ = lastMessage_.empty() ? "the wizard ended before the registration was complete" : lastMessage_;
    }
    return UnattendedFailed;
}

void UnattendedRun::Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    // Ends the wizard as the cancel question's Yes would, without asking; never under a
    // base operation (Idle comes back once it is over).
    if (!BaseOperation::Active()) CloseHostWindow();
}

// ---- What the user sees ---------------------------------------------------------------

void UnattendedRun::FormShown(ui::Form& form) {
    auto* page = dynamic_cast<WizardPage*>(&form);
    if (!page) return;
    ++pagesShown_;
    PrintHeadline(*page);
}

void UnattendedRun::PrintHeadline(const WizardPage& page) {
    const std::string& headline = page.Headline();
    if (headline.empty() || headline == lastHeadline_) return;
    lastHeadline_ = headline;
    Indented(out_, "== ", lastHeadline_);
}

void UnattendedRun::PrintProgress(const TfrmSetting& page) {
    const auto& lines = page.ProgressLines();
    if (lines.size() < progressPrinted_) progressPrinted_ = 0;  // emptied for a new attempt
    for (; progressPrinted_ < lines.size(); ++progressPrinted_) Indented(out_, " * ", lines[progressPrinted_]);
}

// The headline and the progress list change while a page's own handlers run (the
// registration is one long click): printed as they change, not when the runner is idle.
void UnattendedRun::PropertyChanged(ui::Control& control, ui::Property property) {
    const auto* page = dynamic_cast<const WizardPage*>(control.OwnerForm());
    if (!page || !page->Visible()) return;
    if (property == ui::Property::Caption && &control == &page->HeadlineLabel()) {
        PrintHeadline(*page);
        return;
    }
    const auto* confirmation = dynamic_cast<const TfrmSetting*>(page);
    if (property == ui::Property::Items && confirmation && &control == &confirmation->ProgressList())
        PrintProgress(*confirmation);
}

ui::ModalResult UnattendedRun::MessageShown(const ui::headless::MessageBoxRecord& box) {
    Indented(out_, "!! ", box.Text);
    if (box.Buttons == ui::MsgButtons::YesNo) return ui::ModalResult::No;  // never cancel the wizard
    lastMessage_ = box.Text;
    return ui::ModalResult::Ok;
}

// ---- Acting ------------------------------------------------------------------------------

void UnattendedRun::ModalShown(ui::Form& form) {
    auto* prompt = dynamic_cast<TfrmLogin*>(&form);
    if (!prompt) return;  // Idle deals with anything unexpected
    ++passwordPrompts_;
    // One try: a refused password asks again, and the same answer would be refused again.
    if (passwordPrompts_ == 1 && !answers_.AdminPassword.empty()) {
        prompt->AnswerPassword(answers_.AdminPassword);  // a refusal leaves it up for Idle
        return;
    }
    if (failure_.empty()) {
        failure_ = answers_.AdminPassword.empty()
                       ? "the base has an administrator password: give it as AdminPassword"
                       : "the base refused the administrator password (AdminPassword)";
    }
    prompt->Cancel();
}

bool UnattendedRun::Idle() {
    ui::Application& app = ui::App();
    if (ui::Form* modal = app.ModalForm()) {
        // A dialog left open (a refused entry): give up on it.
        if (failure_.empty()) failure_ = lastMessage_.empty() ? "a dialog could not be answered" : lastMessage_;
        if (auto* cancel = modal->CancelButton())
            ui::input::Click(*cancel);
        else
            modal->SetModalResult(ui::ModalResult::Cancel);
        return true;
    }
    if (!failure_.empty()) {
        Fail(failure_);
        return true;
    }
    WizardPage* page = nullptr;
    for (ui::Form* form : app.Forms()) {
        auto* wizardPage = dynamic_cast<WizardPage*>(form);
        if (wizardPage && wizardPage->Visible()) page = wizardPage;
    }
    if (!page) return false;
    if (page == actedOn_ && pagesShown_ == pagesShownWhenActed_) {
        // Acted on this page and it is still there: a check or the base said no.
        Fail(lastMessage_.empty() ? "the wizard stayed on the page " + page->Name() : lastMessage_);
        return true;
    }
    actedOn_ = page;
    pagesShownWhenActed_ = pagesShown_;
    PrintHeadline(*page);
    ActOnPage(*page);
    return true;
}

void UnattendedRun::ActOnPage(WizardPage& page) {
    if (auto* start = dynamic_cast<TfrmStart*>(&page)) return OnStart(*start);
    if (auto* security = dynamic_cast<TfrmBaseSecurity*>(&page)) return OnSecurity(*security);
    if (auto* line = dynamic_cast<TfrmLineSelect*>(&page)) return OnLine(*line);
    if (auto* mode = dynamic_cast<TfrmModeSelect*>(&page)) return OnMode(*mode);
    if (auto* parameters = dynamic_cast<TfrmATMSelect*>(&page)) return OnModemParameters(*parameters);
    if (auto* confirmation = dynamic_cast<TfrmSetting*>(&page)) return OnConfirmation(*confirmation);
    if (auto* end = dynamic_cast<TfrmEnd*>(&page)) return OnEnd(*end);
    Fail("no answer for the page " + page.Name());
}

bool UnattendedRun::Done(bool done, const std::string& reason) {
    if (!done) Fail(reason);
    return done;
}

bool UnattendedRun::Entered(const WizardPage& page, bool done, const char* keys) {
    const std::string& why = page.EntryRefusal();
    return Done(done, why.empty() ? std::string("cannot enter ") + keys : std::string(keys) + ": " + why);
}

void UnattendedRun::OnStart(TfrmStart& page) { page.GoNext(); }

void UnattendedRun::OnSecurity(TfrmBaseSecurity& page) {
    if (page.OffersRetry()) {
        Fail(lastMessage_.empty() ? "the base could not be reached" : lastMessage_);
        return;
    }
    if (page.AsksForNewAccount()) {
        if (answers_.Password.empty()) {
            Fail("the base has no administrator password yet: give a new one as Password");
            return;
        }
        if (!Entered(page, page.EnterNewAccount(answers_.Password, answers_.DeviceName), "Password or DeviceName"))
            return;
    }
    page.GoNext();
}

void UnattendedRun::OnLine(TfrmLineSelect& page) {
    if (answers_.Line && !Done(page.ChooseLine(*answers_.Line), "the line cannot be chosen on this base")) return;
    page.GoNext();
}

void UnattendedRun::OnMode(TfrmModeSelect& page) {
    if (page.OffersModemChoice()) {
        if (answers_.InternalModem &&
            !Done(page.UseInternalModem(*answers_.InternalModem),
                  *answers_.InternalModem ? "the internal ADSL modem cannot be chosen on this base"
                                          : "an external ADSL modem cannot be chosen on this base")) {
            return;
        }
        // With the internal modem the parameter page sets the mode.
        if (answers_.Mode && page.ExternalModemChosen() &&
            !Done(page.ChooseMode(*answers_.Mode), "the mode cannot be chosen on this base")) {
            return;
        }
    } else if (answers_.Mode && !Done(page.ChooseMode(*answers_.Mode), "the mode cannot be chosen on this base")) {
        return;
    }
    if (answers_.Dialup &&
        !Done(page.UseDialup(*answers_.Dialup), "the dial-up line cannot be chosen on this base")) {
        return;
    }
    page.GoNext();
}

void UnattendedRun::OnModemParameters(TfrmATMSelect& page) {
    const UnattendedAnswers& a = answers_;
    const bool done =
        (a.Provider.empty() ||
         Done(page.ChooseProvider(a.Provider), "the provider \"" + a.Provider + "\" is not offered for this base")) &&
        (a.AtmName.empty() || Entered(page, page.EnterSettingName(a.AtmName), "AtmName")) &&
        (!a.Method || Done(page.ChooseMethod(*a.Method), "the method cannot be chosen on this base")) &&
        (!a.Encapsulation ||
         Done(page.ChooseEncapsulation(*a.Encapsulation), "the encapsulation cannot be chosen on this base")) &&
        (a.Vci.empty() || Entered(page, page.EnterVci(a.Vci), "VCI")) &&
        (a.Vpi.empty() || Entered(page, page.EnterVpi(a.Vpi), "VPI"));
    if (done) page.GoNext();
}

void UnattendedRun::OnConfirmation(TfrmSetting& page) { page.GoNext(); }

void UnattendedRun::OnEnd(TfrmEnd& page) {
    finished_ = true;
    page.GoNext();
}
