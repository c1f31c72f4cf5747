#include "unattended/Unattended.h"

#include <fstream>
#include <initializer_list>
#include <utility>

#include "app/PageFrame.h"
#include "app/Parent.h"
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

// An empty value (not given) or one of the allowed words, compared without case.
bool OneOf(std::string& value, std::initializer_list<const char*> allowed) {
    if (value.empty()) return true;
    value = Lower(value);
    for (const char* word : allowed)
        if (value == word) return true;
    return false;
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

bool LoadAnswers(const char* path, UnattendedAnswers& a, std::string& error) {
    if (!std::ifstream(path).good()) {
        error = std::string("cannot read the answers file ") + path;
        return false;
    }
    a.Address = ReadAnswer("Address", path);
    a.Port = ReadAnswer("Port", path);
    a.Password = ReadAnswer("Password", path);
    a.DeviceName = ReadAnswer("DeviceName", path);
    a.Line = ReadAnswer("Line", path);
    a.InternalModem = ReadAnswer("InternalModem", path);
    a.Mode = ReadAnswer("Mode", path);
    a.Dialup = ReadAnswer("Dialup", path);
    a.Provider = ReadAnswer("Provider", path);
    a.AtmName = ReadAnswer("AtmName", path);
    a.Method = ReadAnswer("Method", path);
    a.Encapsulation = ReadAnswer("Encapsulation", path);
    a.Vci = ReadAnswer("VCI", path);
    a.Vpi = ReadAnswer("VPI", path);
    a.AdminPassword = ReadAnswer("AdminPassword", path);

    struct Check {
        bool ok;
        const char* message;
    };
    const Check checks[] = {
        {OneOf(a.Line, {"adsl", "catv", "ftth", "lan"}), "Line must be adsl, catv, ftth or lan"},
        {OneOf(a.InternalModem, {"yes", "no"}), "InternalModem must be yes or no"},
        {OneOf(a.Mode, {"pppoe", "router"}), "Mode must be pppoe or router"},
        {OneOf(a.Dialup, {"yes", "no"}), "Dialup must be yes or no"},
        {OneOf(a.Method, {"pppoa", "pppoe"}), "Method must be pppoa or pppoe"},
        {OneOf(a.Encapsulation, {"llc", "vc"}), "Encapsulation must be llc or vc"},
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
    if (!dynamic_cast<WizardPage*>(&form)) return;
    ++pagesShown_;
    PrintHeadline(form);
}

void UnattendedRun::PrintHeadline(const ui::Form& form) {
    const auto* notice = form.Find<ui::Label>("lblNotice1");
    if (!notice || notice->Caption().empty() || notice->Caption() == lastHeadline_) return;
    lastHeadline_ = notice->Caption();
    Indented(out_, "== ", lastHeadline_);
}

void UnattendedRun::PropertyChanged(ui::Control& control, ui::Property property) {
    ui::Form* form = control.OwnerForm();
    if (!form || !form->Visible()) return;
    if (property == ui::Property::Caption && control.Name() == "lblNotice1") {
        PrintHeadline(*form);
        return;
    }
    if (property != ui::Property::Items || control.GetKind() != ui::Kind::ListBox ||
        control.Name() != "lstSetting") {
        return;
    }
    const auto& items = static_cast<ui::ListBox&>(control).Items();
    if (items.size() < progressPrinted_) progressPrinted_ = 0;  // emptied for a new attempt
    for (; progressPrinted_ < items.size(); ++progressPrinted_) Indented(out_, " * ", items[progressPrinted_]);
}

ui::ModalResult UnattendedRun::MessageShown(const ui::headless::MessageBoxRecord& box) {
    Indented(out_, "!! ", box.Text);
    if (box.Buttons == ui::MsgButtons::YesNo) return ui::ModalResult::No;  // never cancel the wizard
    lastMessage_ = box.Text;
    return ui::ModalResult::Ok;
}

// ---- Acting ------------------------------------------------------------------------------

void UnattendedRun::ModalShown(ui::Form& form) {
    if (form.Name() != "frmLogin") return;  // Idle deals with anything unexpected
    ++passwordPrompts_;
    auto* field = form.Find<ui::Edit>("txtPW");
    auto* ok = form.Find<ui::Button>("btnOK");
    auto* cancel = form.Find<ui::Button>("btnCancel");
    // One try: a refused password asks again, and the same answer would be refused again.
    if (passwordPrompts_ == 1 && !answers_.AdminPassword.empty() && field && ok) {
        ui::input::TypeText(*field, answers_.AdminPassword);
        ui::input::Click(*ok);
        return;
    }
    if (failure_.empty()) {
        failure_ = answers_.AdminPassword.empty()
                       ? "the base has an administrator password: give it as AdminPassword"
                       : "the base refused the administrator password (AdminPassword)";
    }
    if (cancel) ui::input::Click(*cancel);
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
    ui::Form* page = nullptr;
    for (ui::Form* form : app.Forms())
        if (form->Visible() && dynamic_cast<WizardPage*>(form)) page = form;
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

void UnattendedRun::ActOnPage(ui::Form& page) {
    using Handler = void (UnattendedRun::*)(ui::Form&);
    static const std::pair<const char*, Handler> handlers[] = {
        {"frmStart", &UnattendedRun::OnStart},
        {"frmBaseSecurity", &UnattendedRun::OnSecurity},
        {"frmLineSelect", &UnattendedRun::OnLine},
        {"frmModeSelect", &UnattendedRun::OnMode},
        {"frmATMSelect", &UnattendedRun::OnModemParameters},
        {"frmSetting", &UnattendedRun::OnConfirmation},
        {"frmEnd", &UnattendedRun::OnEnd},
    };
    for (const auto& [name, handler] : handlers) {
        if (page.Name() == name) {
            (this->*handler)(page);
            return;
        }
    }
    Fail("no answer for the page " + page.Name());
}

bool UnattendedRun::ClickOption(ui::Form& page, const char* name, const char* what) {
    auto* option = page.Find<ui::Control>(name);
    if (option && ui::input::Click(*option)) return true;
    // A checked radio button takes the click without effect and still counts as chosen.
    auto* radio = dynamic_cast<ui::RadioButton*>(option);
    if (radio && radio->Checked()) return true;
    Fail(std::string(what) + " cannot be chosen on this base");
    return false;
}

bool UnattendedRun::Type(ui::Form& page, const char* name, const std::string& text) {
    auto* field = page.Find<ui::Edit>(name);
    if (field && (field->Text() == text || ui::input::TypeText(*field, text))) return true;
    Fail(std::string("cannot enter ") + name);
    return false;
}

namespace {

void ClickNext(ui::Form& page) {
    if (auto* next = page.Find<ui::Button>("btnNext")) ui::input::Click(*next);
}

}  // namespace

void UnattendedRun::OnStart(ui::Form& page) { ClickNext(page); }

void UnattendedRun::OnSecurity(ui::Form& page) {
    auto* next = page.Find<ui::Button>("btnNext");
    auto* inputs = page.Find<ui::Panel>("pnlSecurity");
    if (next && next->Caption() == "再試行(&N)") {
        Fail(lastMessage_.empty() ? "the base could not be reached" : lastMessage_);
        return;
    }
    if (inputs && inputs->Showing()) {
        if (answers_.Password.empty()) {
            Fail("the base has no administrator password yet: give a new one as Password");
            return;
        }
        if (!Type(page, "txtPW", answers_.Password)) return;
        if (!answers_.DeviceName.empty() && !Type(page, "txtName", answers_.DeviceName)) return;
    }
    ClickNext(page);
}

void UnattendedRun::OnLine(ui::Form& page) {
    static const std::pair<const char*, const char*> lines[] = {
        {"adsl", "optLineADSL"}, {"catv", "optLineCATV"}, {"ftth", "optLineFTTH"}, {"lan", "optLineLAN"}};
    for (const auto& [word, option] : lines)
        if (answers_.Line == word && !ClickOption(page, option, "the line")) return;
    ClickNext(page);
}

void UnattendedRun::OnMode(ui::Form& page) {
    auto* adslPanel = page.Find<ui::Panel>("pnlModeADSL");
    const bool pppoe = answers_.Mode == "pppoe";
    if (adslPanel && adslPanel->Showing()) {
        if (answers_.InternalModem == "yes" && !ClickOption(page, "optModemYes", "the internal ADSL modem")) return;
        if (answers_.InternalModem == "no" && !ClickOption(page, "optModemNo", "an external ADSL modem")) return;
        auto* external = page.Find<ui::RadioButton>("optModemNo");
        if (!answers_.Mode.empty() && external && external->Checked() &&
            !ClickOption(page, pppoe ? "optADSLPPPoE" : "optADSLLocal", "the mode")) {
            return;
        }
    } else if (!answers_.Mode.empty() &&
               !ClickOption(page, pppoe ? "optOtherPPPoE" : "optOtherLocal", "the mode")) {
        return;
    }
    auto* dialup = page.Find<ui::CheckBox>("chkUseDialup");
    if (!answers_.Dialup.empty() && dialup) {
        const bool wanted = answers_.Dialup == "yes";
        if (!ui::input::SetCheck(*dialup, wanted) && dialup->Checked() != wanted) {
            Fail("the dial-up line cannot be chosen on this base");
            return;
        }
    }
    ClickNext(page);
}

void UnattendedRun::OnModemParameters(ui::Form& page) {
    if (!answers_.Provider.empty()) {
        auto* list = page.Find<ui::ComboBox>("cmbSelect");
        int index = -1;
        if (list) {
            const auto& items = list->Items();
            for (size_t i = 0; i < items.size() && index < 0; ++i)
                if (items[i] == answers_.Provider) index = static_cast<int>(i);
        }
        if (index < 0 || !(list->ItemIndex() == index || ui::input::ChooseItem(*list, index))) {
            Fail("the provider \"" + answers_.Provider + "\" is not offered for this base");
            return;
        }
    }
    if (!answers_.AtmName.empty() && !Type(page, "txtName", answers_.AtmName)) return;
    if (!answers_.Method.empty() &&
        !ClickOption(page, answers_.Method == "pppoa" ? "optPPPoA" : "optPPPoE", "the method")) {
        return;
    }
    if (!answers_.Encapsulation.empty() &&
        !ClickOption(page, answers_.Encapsulation == "vc" ? "optVC" : "optLLC", "the encapsulation")) {
        return;
    }
    if (!answers_.Vci.empty() && !Type(page, "txtVCINum", answers_.Vci)) return;
    if (!answers_.Vpi.empty() && !Type(page, "txtVPINum", answers_.Vpi)) return;
    ClickNext(page);
}

void UnattendedRun::OnConfirmation(ui::Form& page) { ClickNext(page); }

void UnattendedRun::OnEnd(ui::Form& page) {
    finished_ = true;
    ClickNext(page);
}
