#include "unattended/Unattended.h"

#include <utility>

#include "app/CommandLine.h"
#include "app/PageFrame.h"
#include "app/Parent.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "ui/Application.h"
#include "ui/UserInput.h"
#include "link/Discovery.h"
#include "unattended/Plan.h"
#include "unattended/Interruption.h"
#include "unattended/ProbedBase.h"

// ---- The run ---------------------------------------------------------------------------

UnattendedRun::UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd,
                             std::ostream& out)
    : answers_(answers), frontEnd_(frontEnd), ownReport_(std::make_unique<TextReport>(out)), report_(*ownReport_) {
    Hook();
}

UnattendedRun::UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd,
                             RunReport& report)
    : answers_(answers), frontEnd_(frontEnd), report_(report) {
    Hook();
}

void UnattendedRun::Hook() {
    frontEnd_.OnIdle = [this] { return Idle(); };
    frontEnd_.OnModalShown = [this](ui::Form& form) { ModalShown(form); };
    frontEnd_.OnMessageBox = [this](const ui::headless::MessageBoxRecord& box) { return MessageShown(box); };
    frontEnd_.OnPropertyChanged = [this](ui::Control& c, ui::Property p) { PropertyChanged(c, p); };
    frontEnd_.OnFormShown = [this](ui::Form& form) { FormShown(form); };
    // The waits of a conversation with the base pump messages: a stop request is taken
    // there, the way the desktop takes its close request.
    frontEnd_.OnPump = [this] {
        if (BaseOperation::Active()) StopWhenInterrupted();
    };
}

UnattendedRun::~UnattendedRun() { frontEnd_.ClearScript(); }

namespace {

// The profile file of the program directory, as the wizard finds it. A missing one is
// the wizard's ordinary case; one that is there must be readable.
bool CheckProfileFile(std::string& error) {
    FormIniPath();
    const std::string path = WizardState.IniPath;
    const std::string name = "the profile file " + path;
    const platform::FileOnDisk file = platform::ExamineFile(path.c_str());
    if (file.kind == platform::FileOnDisk::Missing) return true;
    if (file.kind != platform::FileOnDisk::Regular) {
        error = file.kind == platform::FileOnDisk::Other ? name + " is not a regular file" : "cannot read " + name;
        return false;
    }
    if (file.size > MaxProfileFileBytes) {
        error = name + " is larger than 1 MiB";
        return false;
    }
    if (std::string opened; !platform::ReadFileBytes(path.c_str(), 0, opened)) {
        error = "cannot read " + name;
        return false;
    }
    return true;
}

// What the installation must give before the base is contacted: the wizard would go on
// without it as if nothing were wrong. A refusal ends the run with UnattendedUsage.
bool CheckInstallation(std::string& error) {
    return CheckProfileFile(error);
}

const char* StepOf(const WizardPage& page) {
    if (dynamic_cast<const TfrmStart*>(&page)) return runstep::Start;
    if (dynamic_cast<const TfrmBaseSecurity*>(&page)) return runstep::Security;
    if (dynamic_cast<const TfrmLineSelect*>(&page)) return runstep::Line;
    if (dynamic_cast<const TfrmModeSelect*>(&page)) return runstep::Mode;
    if (dynamic_cast<const TfrmATMSelect*>(&page)) return runstep::ModemParameters;
    if (dynamic_cast<const TfrmSetting*>(&page)) return runstep::Confirmation;
    if (dynamic_cast<const TfrmEnd*>(&page)) return runstep::End;
    return runstep::StartUp;
}

MessageKind KindOf(ui::MsgIcon icon) {
    switch (icon) {
        case ui::MsgIcon::Error: return MessageKind::Error;
        case ui::MsgIcon::Warning: return MessageKind::Warning;
        case ui::MsgIcon::Information: return MessageKind::Information;
        case ui::MsgIcon::Question: return MessageKind::Question;
        default: return MessageKind::Plain;
    }
}

}  // namespace

int UnattendedRun::Run(int argc, char** argv, const std::string& programDir) {
    if (programDir.empty())
        SetProgramDir(argc > 0 ? argv[0] : "");
    else
        UseProgramDir(programDir.c_str());
    if (!CheckInstallation(failure_)) {
        code_ = resultcode::ProfileInvalid;
        return UnattendedUsage;
    }
    if (waitSeconds_ > 0) {
        step_ = runstep::WaitForBase;
        // The device library is looked for where the wizard looks for it.
        platform::SetCurrentDir(WizardState.ProgramDir);
        if (!WaitForBaseUnlessInterrupted(waitSeconds_, failure_)) {
            if (RunnerInterrupted()) failure_.clear();
            StopWhenInterrupted();
            if (interrupted_) return InterruptedExitCode();
            code_ = resultcode::WaitForBaseTimedOut;
            return UnattendedFailed;
        }
        step_ = runstep::StartUp;
    }
    StopWhenInterrupted();
    if (interrupted_) return InterruptedExitCode();
    // A run that reads the base and knows the administrator password checks it with that
    // password first: a base holding it logs no refused factory login.
    ProbeAdministratorPasswordFirst(!ReadsSettings()              ? std::string()
                                    : !answers_.AdminPassword.empty() ? answers_.AdminPassword
                                                                      : answers_.Password);
    // Runners for different bases go side by side: each holds its base's lock instead.
    const int wizard = RunWizard(argc, argv, frontEnd_, &StartPage, programDir, false);
    ProbeAdministratorPasswordFirst({});
    if (wizard == WizardAlreadyRunning) return UnattendedAlreadyRunning;
    // An exception that escaped the start-up or the loop: its reason was shown as a message.
    if (wizard != WizardFailed && (finished_ || inspected_ || planned_)) return UnattendedDone;
    if (interrupted_) return InterruptedExitCode();
    if (installationIncomplete_ || cannotChange_) return UnattendedUsage;
    if (failure_.empty()) {
        failure_ = lastMessage_.empty() ? "the wizard ended before the registration was complete" : lastMessage_;
    }
    if (code_.empty()) code_ = wizard == WizardFailed ? resultcode::UnexpectedFailure : CodeFromStep();
    return UnattendedFailed;
}

RunResult UnattendedRun::Result(int exitCode) const {
    RunResult result;
    result.ExitCode = exitCode;
    switch (exitCode) {
        case UnattendedDone:
            result.Outcome = inspected_ ? "inspected" : !planned_ ? "registered" : changes_ ? "changes" : "unchanged";
            result.Changes = changes_;
            return result;
        case UnattendedAlreadyRunning:
            result.Outcome = "already-running";
            result.Reason = "another copy of the wizard is running";
            return result;
        case UnattendedUsage:
            result.Outcome = "refused";
            break;
        default:
            result.Outcome = "stopped";
            result.Step = step_;
            break;
    }
    result.Reason = failure_;
    result.Code = code_.empty() ? CodeFromStep() : code_;
    result.Key = key_;
    return result;
}

void UnattendedRun::Fail(std::string reason, const char* code, std::string key) {
    if (failure_.empty()) {
        failure_ = std::move(reason);
        code_ = code;
        key_ = std::move(key);
    }
    EndWizard();
}

const char* UnattendedRun::CodeFromStep() const {
    if (step_ != runstep::Registration) return resultcode::WizardStopped;
    // The registration names the command the base did not take.
    return lastMessage_.find("コマンド送信に失敗") != std::string::npos ? resultcode::CommandRefused
                                                                       : resultcode::RegistrationFailed;
}

namespace {

// The answers key behind a page's field, by the field's name; empty for none.
std::string KeyOf(const WizardPage& page, const ui::Control* field) {
    if (!field) return {};
    const std::string& name = field->Name();
    if (name == "txtPW") return "Password";
    if (name == "txtName") return dynamic_cast<const TfrmBaseSecurity*>(&page) ? "DeviceName" : "AtmName";
    if (name == "txtVCINum") return "VCI";
    if (name == "txtVPINum") return "VPI";
    if (name == "cmbSelect") return "Provider";
    return {};
}

}  // namespace

void UnattendedRun::StopWhenInterrupted() {
    // A run that is ending for a reason of its own ends with that reason.
    if (interrupted_ || !failure_.empty() || !RunnerInterrupted()) return;
    // From the registration's login to the saving: asked again at the next pump.
    if (UninterruptibleStretch::Active()) return;
    interrupted_ = true;
    failure_ = "interrupted";
    code_ = resultcode::Interrupted;
    key_.clear();
    // Outside a conversation with the base Idle ends the wizard; inside one, the cancel
    // question's Yes lets the conversation stop at its next step, closing what it opened.
    if (!BaseOperation::Active()) return;
    answeringCloseRequest_ = true;
    ConfirmCancel();
    answeringCloseRequest_ = false;
}

void UnattendedRun::EndWizard() {
    // Never under a base operation (Idle comes back once it is over).
    if (!BaseOperation::Active()) CloseHostWindow();
}

// ---- What the user sees ---------------------------------------------------------------

void UnattendedRun::FormShown(ui::Form& form) {
    auto* page = dynamic_cast<WizardPage*>(&form);
    if (!page) return;
    ++pagesShown_;
    step_ = StepOf(*page);
    ReportHeadline(*page);
}

void UnattendedRun::ReportHeadline(const WizardPage& page) {
    const std::string& headline = page.Headline();
    if (headline.empty() || headline == lastHeadline_) return;
    lastHeadline_ = headline;
    report_.Page(StepOf(page), lastHeadline_);
}

void UnattendedRun::ReportProgress(const TfrmSetting& page) {
    const auto& lines = page.ProgressLines();
    if (lines.size() < progressPrinted_) progressPrinted_ = 0;  // emptied for a new attempt
    if (progressPrinted_ < lines.size()) step_ = runstep::Registration;
    for (; progressPrinted_ < lines.size(); ++progressPrinted_) report_.Progress(lines[progressPrinted_]);
}

// The headline and the progress list change while a page's own handlers run (the
// registration is one long click): printed as they change, not when the runner is idle.
void UnattendedRun::PropertyChanged(ui::Control& control, ui::Property property) {
    const auto* page = dynamic_cast<const WizardPage*>(control.OwnerForm());
    if (!page || !page->Visible()) return;
    if (property == ui::Property::Caption && &control == &page->HeadlineLabel()) {
        ReportHeadline(*page);
        return;
    }
    const auto* confirmation = dynamic_cast<const TfrmSetting*>(page);
    if (property == ui::Property::Items && confirmation && &control == &confirmation->ProgressList())
        ReportProgress(*confirmation);
}

ui::ModalResult UnattendedRun::MessageShown(const ui::headless::MessageBoxRecord& box) {
    if (box.Buttons == ui::MsgButtons::YesNo && answeringCloseRequest_) {  // the stop request's own question
        report_.Message(KindOf(box.Icon), box.Text, "yes");
        return ui::ModalResult::Yes;
    }
    if (box.Buttons == ui::MsgButtons::YesNo) {  // never cancel the wizard
        report_.Message(KindOf(box.Icon), box.Text, "no");
        return ui::ModalResult::No;
    }
    report_.Message(KindOf(box.Icon), box.Text, "ok");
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
        code_ = answers_.AdminPassword.empty() ? resultcode::AdminPasswordMissing : resultcode::AdminPasswordRefused;
        key_ = "AdminPassword";
    }
    prompt->Cancel();
}

bool UnattendedRun::Idle() {
    StopWhenInterrupted();
    ui::Application& app = ui::App();
    if (ui::Form* modal = app.ModalForm()) {
        // A dialog left open (a refused entry): give up on it.
        if (failure_.empty()) {
            failure_ = lastMessage_.empty() ? "a dialog could not be answered" : lastMessage_;
            code_ = CodeFromStep();
        }
        if (auto* cancel = modal->CancelButton())
            ui::input::Click(*cancel);
        else
            modal->SetModalResult(ui::ModalResult::Cancel);
        return true;
    }
    if (!failure_.empty()) {
        EndWizard();
        return true;
    }
    WizardPage* page = nullptr;
    for (ui::Form* form : app.Forms()) {
        auto* wizardPage = dynamic_cast<WizardPage*>(form);
        if (wizardPage && wizardPage->Visible()) page = wizardPage;
    }
    if (!page) return false;
    if (page == actedOn_ && pagesShown_ == pagesShownWhenActed_) {
        // Acted on this page and it is still there: a check or the base said no. A
        // page's check leaves the focus on the field it refused.
        std::string reason = lastMessage_.empty() ? "the wizard stayed on the page " + page->Name() : lastMessage_;
        std::string key = step_ == runstep::Registration ? std::string() : KeyOf(*page, page->ActiveControl());
        if (key.empty())
            Fail(std::move(reason), CodeFromStep());
        else
            Fail(key + ": " + reason, resultcode::AnswerRefused, key);
        return true;
    }
    actedOn_ = page;
    pagesShownWhenActed_ = pagesShown_;
    step_ = StepOf(*page);
    ReportHeadline(*page);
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
    Fail("no answer for the page " + page.Name(), resultcode::WizardStopped);
}

bool UnattendedRun::Done(bool done, const std::string& reason, const char* key) {
    if (!done) Fail(reason, resultcode::AnswerRefused, key);
    return done;
}

bool UnattendedRun::Entered(const WizardPage& page, bool done, const char* key) {
    const std::string& why = page.EntryRefusal();
    return Done(done, why.empty() ? std::string("cannot enter ") + key : std::string(key) + ": " + why, key);
}

namespace {

// The reason of a failed login probe, for a program: the page shows one message for all.
const char* ProbeCode(const TfrmBaseSecurity& page) {
    if (page.ProbeFailedAt() == ProbeStage::StateQuery) return resultcode::StateQueryFailed;
    switch (page.ProbeLogin()) {
        case ConnectRefused: return resultcode::ServiceLoginRefused;
        case ConnectAccountFailed: return resultcode::ServiceAccountRejected;
        case ConnectAddressFailed: return resultcode::BaseAddressInvalid;
        default: return resultcode::BaseUnreachable;
    }
}

// What an administrator does about a missing service account: the runner has no retry.
std::string ServiceAccountRemedy() {
    return std::string("\n(unattended run: fill in the service account (ServiceId, ServicePassword) of ") +
           platform::PathToUtf8(WizardState.IniPath) +
           ", or give it again through the installation (Windows: run the installer again; Debian: "
           "sudo dpkg-reconfigure varnox-wizard); then run vxsyswiz-cli again)";
}

}  // namespace

void UnattendedRun::OnStart(TfrmStart& page) { page.GoNext(); }

void UnattendedRun::OnSecurity(TfrmBaseSecurity& page) {
    // No login was tried: the installation, not the base, is at fault (its message
    // names the file and how to fill the account in).
    if (page.LacksServiceAccount()) {
        installationIncomplete_ = true;
        Fail((lastMessage_.empty() ? "VARNOX.INI holds no usable service account" : lastMessage_) +
                 ServiceAccountRemedy(),
             resultcode::ServiceAccountMissing);
        return;
    }
    if (page.OffersRetry()) {
        Fail(lastMessage_.empty() ? "the base could not be reached" : lastMessage_, ProbeCode(page));
        return;
    }
    // The probe has read the base (again, after Back from a later page: reported once).
    if (!baseReported_) {
        baseReported_ = true;
        probed_ = ReadProbedBase();
        if (ReadsSettings() && !WizardState.NoDeviceMode) {
            std::string error;
            BaseOperation operation;
            if (!ReadPageSettings(probed_, error)) {
                Fail(error, resultcode::StateQueryFailed);
                return;
            }
        }
        report_.Base(probed_);
    }
    if (inspectOnly_) {
        inspected_ = true;
        EndWizard();
        return;
    }
    if (page.AsksForNewAccount()) {
        if (answers_.Password.empty()) {
            Fail("the base has no administrator password yet: give a new one as Password", resultcode::AnswerMissing,
                 "Password");
            return;
        }
        // The password alone first, so that a refusal names the key it came from.
        if (!Entered(page, page.EnterNewAccount(answers_.Password, ""), "Password")) return;
        if (!answers_.DeviceName.empty() &&
            !Entered(page, page.EnterNewAccount(answers_.Password, answers_.DeviceName), "DeviceName"))
            return;
    }
    page.GoNext();
}

void UnattendedRun::OnLine(TfrmLineSelect& page) {
    if (answers_.Line && !Done(page.ChooseLine(*answers_.Line), "the line cannot be chosen on this base", "Line")) return;
    page.GoNext();
}

void UnattendedRun::OnMode(TfrmModeSelect& page) {
    if (page.OffersModemChoice()) {
        if (answers_.InternalModem &&
            !Done(page.UseInternalModem(*answers_.InternalModem),
                  *answers_.InternalModem ? "the internal ADSL modem cannot be chosen on this base"
                                          : "an external ADSL modem cannot be chosen on this base",
                  "InternalModem")) {
            return;
        }
        // With the internal modem the parameter page sets the mode.
        if (answers_.Mode && page.ExternalModemChosen() &&
            !Done(page.ChooseMode(*answers_.Mode), "the mode cannot be chosen on this base", "Mode")) {
            return;
        }
    } else if (answers_.Mode && !Done(page.ChooseMode(*answers_.Mode), "the mode cannot be chosen on this base", "Mode")) {
        return;
    }
    if (answers_.Dialup &&
        !Done(page.UseDialup(*answers_.Dialup), "the dial-up line cannot be chosen on this base", "Dialup")) {
        return;
    }
    page.GoNext();
}

void UnattendedRun::OnModemParameters(TfrmATMSelect& page) {
    const UnattendedAnswers& a = answers_;
    const bool done =
        (a.Provider.empty() ||
         Done(page.ChooseProvider(a.Provider), "the provider \"" + a.Provider + "\" is not offered for this base", "Provider")) &&
        (a.AtmName.empty() || Entered(page, page.EnterSettingName(a.AtmName), "AtmName")) &&
        (!a.Method || Done(page.ChooseMethod(*a.Method), "the method cannot be chosen on this base", "Method")) &&
        (!a.Encapsulation ||
         Done(page.ChooseEncapsulation(*a.Encapsulation), "the encapsulation cannot be chosen on this base", "Encapsulation")) &&
        (a.Vci.empty() || Entered(page, page.EnterVci(a.Vci), "VCI")) &&
        (a.Vpi.empty() || Entered(page, page.EnterVpi(a.Vpi), "VPI"));
    if (done) page.GoNext();
}

void UnattendedRun::OnConfirmation(TfrmSetting& page) {
    if (PlanGoesOn()) page.GoNext();
}

bool UnattendedRun::PlanGoesOn() {
    // In no-device mode there is no base to compare with: nothing to plan, and a plan
    // never goes on to register.
    if (WizardState.NoDeviceMode) {
        if (!planOnly_) return true;
        planned_ = true;
        EndWizard();
        return false;
    }
    PasswordCheck password = PasswordCheck::NotAsked;
    std::string error;
    {
        BaseOperation operation;
        if (!CheckRequestedPassword(answers_, probed_, password, error)) {
            Fail(error, resultcode::BaseUnreachable);
            return false;
        }
    }
    const std::vector<PlannedChange> changes = PlanChanges(probed_, RegistrationSettings(WizardState), answers_, password);
    // A plain registration reports only what it cannot do; a plan reports everything.
    for (const PlannedChange& change : changes)
        if (ReadsSettings() || !change.Cannot.empty()) report_.Change(change);
    if (const PlannedChange* cannot = FirstCannot(changes)) {
        cannotChange_ = true;
        Fail(cannot->Key + ": " + cannot->Cannot, resultcode::CannotChange, cannot->Key);
        return false;
    }
    changes_ = static_cast<int>(changes.size());
    if (planOnly_ || (onlyIfChanged_ && changes.empty())) {
        planned_ = true;
        EndWizard();
        return false;
    }
    return true;
}

void UnattendedRun::OnEnd(TfrmEnd& page) {
    finished_ = true;
    page.GoNext();
}
