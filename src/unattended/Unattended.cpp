#include "unattended/Unattended.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "app/PageFrame.h"
#include "common/Environment.h"
#include "app/Parent.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/UserInput.h"

namespace {

constexpr const char* AnswersSection = "Answers";

std::string ReadAnswer(const char* key, const char* path) {
    char value[1024];
    platform::ReadProfileString(AnswersSection, key, "", value, sizeof value, path);
    return value;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// An empty value (not given), or one of the allowed words compared without case, which
// names the choice.
template <class Choice>
bool Parse(const std::string& value, std::initializer_list<std::pair<const char*, Choice>> words,
           std::optional<Choice>& choice) {
    choice.reset();
    if (value.empty()) return true;
    const std::string word = Lower(value);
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

namespace {

// An answers file is a few lines: anything else (a directory, a device that never ends,
// a huge file) is refused before it is read.
bool IsReadableAnswersFile(const char* path, std::string& error) {
    std::error_code failed;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, failed)) {
        error = std::string("the answers file ") + path +
                (std::filesystem::exists(file, failed) ? " is not a regular file" : " does not exist");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed || size > MaxAnswersFileBytes) {
        error = std::string("the answers file ") + path + " is larger than 1 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) {
        error = std::string("cannot read the answers file ") + path;
        return false;
    }
    // The reader takes a value only up to a NUL: a value cut short must not be set.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.find('\0') != std::string::npos) {
        error = std::string("the answers file ") + path + " holds a NUL byte";
        return false;
    }
    return true;
}

}  // namespace

bool LoadAnswers(const char* path, UnattendedAnswers& a, std::string& error) {
    if (!IsReadableAnswersFile(path, error)) return false;
    a.Address = ReadAnswer("Address", path);
    a.Port = ReadAnswer("Port", path);
    a.Password = ReadAnswer("Password", path);
    a.DeviceName = ReadAnswer("DeviceName", path);
    a.Provider = ReadAnswer("Provider", path);
    a.AtmName = ReadAnswer("AtmName", path);
    a.Vci = ReadAnswer("VCI", path);
    a.Vpi = ReadAnswer("VPI", path);
    a.AdminPassword = ReadAnswer("AdminPassword", path);

    struct Check {
        bool ok;
        const char* message;
    };
    const Check checks[] = {
        {Parse(ReadAnswer("Line", path),
               {std::pair{"adsl", LineChoice::Adsl}, {"catv", LineChoice::Catv}, {"ftth", LineChoice::Ftth},
                {"lan", LineChoice::Lan}},
               a.Line),
         "Line must be adsl, catv, ftth or lan"},
        {ParseYesNo(ReadAnswer("InternalModem", path), a.InternalModem), "InternalModem must be yes or no"},
        {Parse(ReadAnswer("Mode", path), {std::pair{"pppoe", ModeChoice::Pppoe}, {"router", ModeChoice::Router}},
               a.Mode),
         "Mode must be pppoe or router"},
        {ParseYesNo(ReadAnswer("Dialup", path), a.Dialup), "Dialup must be yes or no"},
        {Parse(ReadAnswer("Method", path), {std::pair{"pppoa", AtmMethod::Pppoa}, {"pppoe", AtmMethod::Pppoe}},
               a.Method),
         "Method must be pppoa or pppoe"},
        {Parse(ReadAnswer("Encapsulation", path),
               {std::pair{"llc", AtmEncapsulation::Llc}, {"vc", AtmEncapsulation::Vc}}, a.Encapsulation),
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

int UnattendedRun::Run(int argc, char** argv) {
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
