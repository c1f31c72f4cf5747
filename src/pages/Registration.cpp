// The registration sequence behind the confirmation page's execute button: over one
// logged-in shell connection it sends the settings built from the wizard state, saves
// them, has the base restart and waits for it, records the dial-up choice and moves on
// to the end page. The page shows each stage as a line and a bar while it runs.
#include <cstdio>
#include <iterator>
#include <string>

#include "app/Splash.h"
#include "link/CommandChannel.h"
#include "link/Discovery.h"
#include "link/Restart.h"
#include "link/TextRoutines.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"
#include "store/Registry.h"

namespace {

// Indexed by SelectedMode; the sixth entry of each is never used.
const char* const SysModeCommands[6] = {
    "sys mode router", "sys mode hub", "sys mode router2", "sys mode router3", "sys mode router4", "",
};
const char* const WanModeCommands[6] = {
    "entry wan 22 connection mode dialup", "entry wan 22 connection mode hub",
    "entry wan 22 connection mode lan",    "entry wan 22 connection mode pppoe",
    "entry wan 22 connection mode pppoa",  "",
};
constexpr int32_t ModeCommandCount = 5;
constexpr int AtmEntry = 1;

constexpr int CommandTimeoutMs = 30000;
constexpr size_t CommandTextSize = 320;
// The base's wireless link needs this long to come back after the password and name.
constexpr uint32_t WirelessWaitMs = 15000;
constexpr int BarStep = 5;

// Failure messages; "%s" is the product name.
const char* const AccountMissing = "%sへの接続に失敗しました(ID・パスワードが指定されていません)。";
const char* const BaseNotFound = "%sが見つかりません。";
const char* const ConnectionFailed = "%sに接続できませんでした。";
const char* const LoginRefused = "%sへの接続に失敗しました(ID・パスワードが間違っています)。";
const char* const PasswordCommandFailed = "%sへのコマンド送信に失敗しました。\nコマンド：パスワード登録";
const char* const NameCommandFailed = "%sへのコマンド送信に失敗しました。\nコマンド：装置名登録";
const char* const ModeCommandFailed = "%sへのコマンド送信に失敗しました\nコマンド：モード切り替え";
const char* const ModemUseFailed = "%sへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム使用の有無";
const char* const HubCommandFailed = "%sへのコマンド送信に失敗しました\nコマンド：PPPoE HUB設定";
const char* const AtmNameFailed = "%sへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - 設定名";
const char* const AtmCapsuleFailed = "%sへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - カプセル化方式";
const char* const AtmVciFailed = "%sへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - VCI値";
const char* const AtmVpiFailed = "%sへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - VPI値";
const char* const AdslModeFailed = "%sへのコマンド送信に失敗しました\nコマンド：ADSLモード設定";
const char* const SaveFailed = "%sへのコマンド送信に失敗しました。\nコマンド：設定値保存";

// The command text in its fixed buffer; empty when it does not fit, since a cut
// command (a password or a name cut short) must never reach the base.
template <class... Args>
std::string CommandText(const char* format, Args... args) {
    char text[CommandTextSize];
    const int n = std::snprintf(text, sizeof text, format, args...);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return {};
    return text;
}

bool InternalModemInUse() { return WizardState.ModemType == ModemInternal && WizardState.UseInternalModem == 1; }

class RegistrationRun {
public:
    enum class Outcome {
        Registered,  // every setting sent and saved, the base restarted
        Failed,      // the base refused or could not be reached; the user was told
        Cancelled,   // the user cancelled the password prompt; the confirmation is back
        Stopped,     // the wizard is being ended; nothing more was sent
    };

    explicit RegistrationRun(TfrmSetting& page) : page_(page) {}
    Outcome Execute();

private:
    enum class Login { LoggedIn, Failed, Cancelled };

    void EnterProgressLayout();
    // Logs in and sends every setting up to the saving; Registered when all were saved.
    Outcome SendAndSave();
    Login LogInWithDefaultAccount();
    Login LogInAsAdministrator();
    bool SendFirstTimeSettings();
    bool SendOperationMode();
    bool SendModemUse();
    bool SendAtmEntry();
    bool SendAdslMode();
    // Restarts the base and waits for it; false when the wizard is being ended.
    bool RestartAndWait();
    void RecordDialup();

    // The base's verdict on one command: only the shell prompt counts as accepted.
    bool Accepted(const std::string& command);
    // Sends the command; on refusal takes the failure exit with the message.
    bool Send(const std::string& command, const char* failure);
    void AddLine(const std::string& text);
    void StepBar();
    // The failure exit: message, only Cancel left enabled, connection closed.
    bool Fail(const char* format);
    // The user has chosen to end the wizard: close what is open and send nothing more.
    bool StopRequested();
    // Opens the shell connection with the login in WizardState; once open it is this
    // run's to close. Returns ConnectBase's result.
    int Connect();
    // Closes the shell connection if this run opened it.
    void Disconnect();

    TfrmSetting& page_;
    bool connected_ = false;
};

RegistrationRun::Outcome RegistrationRun::Execute() {
    EnterProgressLayout();
    if (const Outcome sent = SendAndSave(); sent != Outcome::Registered) return sent;
    // Saved: from here on the wizard may be ended again (the restart wait).
    if (!RestartAndWait()) return Outcome::Stopped;
    Disconnect();
    RecordDialup();
    return Outcome::Registered;
}

RegistrationRun::Outcome RegistrationRun::SendAndSave() {
    // Once logged in, the run is not broken off before the settings are saved: the close
    // request is refused meanwhile, as Cancel is greyed out.
    UninterruptibleStretch stretch;
    const bool firstTime = WizardState.SecurityState == SecurityNoPassword;
    switch (firstTime ? LogInWithDefaultAccount() : LogInAsAdministrator()) {
        case Login::LoggedIn:
            break;
        case Login::Cancelled:
            return Outcome::Cancelled;
        case Login::Failed:
            return Outcome::Failed;
    }
    if (firstTime && !SendFirstTimeSettings()) {
        return StopRequested() ? Outcome::Stopped : Outcome::Failed;
    }
    if (!SendOperationMode() || !SendModemUse() || !SendAdslMode()) return Outcome::Failed;

    AddLine(ProductName() + "の設定値の保存");
    if (!Send("save sys", SaveFailed)) return Outcome::Failed;
    StepBar();
    return Outcome::Registered;
}

void RegistrationRun::EnterProgressLayout() {
    if (page_.btnPrev) page_.btnPrev->SetEnabled(false);
    page_.btnNext.SetEnabled(false);
    if (page_.btnCancel) page_.btnCancel->SetEnabled(false);
    page_.pnlConfirm.Hide();
    page_.pnlSetting.Show();
    page_.lblNotice2.Hide();
    page_.pbarSetting.SetPosition(0);
    page_.lstSetting.ClearItems();
    page_.lblNotice1.SetCaption("設定内容を登録しています");
    page_.lblNotice1.Repaint();
}

RegistrationRun::Login RegistrationRun::LogInWithDefaultAccount() {
    CopyText(WizardState.LoginId, DefaultAccount.Id);
    CopyText(WizardState.LoginPassword, DefaultAccount.Password);
    switch (Connect()) {
        case ConnectOk:
            return Login::LoggedIn;
        case ConnectAccountFailed:
            Fail(AccountMissing);
            return Login::Failed;
        case ConnectAddressFailed:
            Fail(BaseNotFound);
            return Login::Failed;
        case ConnectRefused:
            Fail(LoginRefused);
            return Login::Failed;
        default:
            Fail(ConnectionFailed);
            return Login::Failed;
    }
}

// The base has an administrator password that the wizard does not know: ask for it, and
// ask again for as long as the base refuses it.
RegistrationRun::Login RegistrationRun::LogInAsAdministrator() {
    CopyText(WizardState.LoginId, "Admin");
    for (;;) {
        if (AskAdminPassword() == 0) {
            page_.RestoreConfirmView();
            return Login::Cancelled;
        }
        switch (Connect()) {
            case ConnectOk:
                return Login::LoggedIn;
            case ConnectAccountFailed:
            case ConnectRefused:
                continue;
            case ConnectAddressFailed:
                Fail(BaseNotFound);
                return Login::Failed;
            default:
                Fail(ConnectionFailed);
                return Login::Failed;
        }
    }
}

// Password, name and clock: only on a base that still had no administrator password.
bool RegistrationRun::SendFirstTimeSettings() {
    const WizardStateRecord& s = WizardState;
    AddLine(ProductName() + "の管理者用パスワードの登録");
    if (!Send(CommandText("%s %s,%s,%s", "admin", DefaultAccount.Password, s.NewPassword, s.NewPassword),
              PasswordCommandFailed)) {
        return false;
    }
    StepBar();

    AddLine(ProductName() + "の装置名の登録");
    if (!Send(CommandText("%s %s", "sys name", s.DeviceName), NameCommandFailed)) return false;
    StepBar();

    AddLine(ProductName() + "の無線通信の復帰待ち(15秒お待ちください)");
    WaitPumping(WirelessWaitMs);
    if (StopRequested()) return false;
    StepBar();

    AddLine(ProductName() + "に現在時刻を登録");
    const std::string now = platform::LocalTimeText(platform::TimePattern::ClockCommand);
    // A clock left unset is no reason to stop.
    if (!Accepted(CommandText("%s %s", "time", now.c_str()))) TraceIgnoredFailure("time: the base did not take the clock");
    StepBar();
    return true;
}

bool RegistrationRun::SendOperationMode() {
    const int32_t mode = WizardState.SelectedMode;
    const bool knownMode = mode >= 0 && mode < ModeCommandCount;
    AddLine(ProductName() + "の動作モード設定(" + (knownMode ? ModeNames[mode] : "") + ")");
    if (!knownMode) return Fail(ModeCommandFailed);
    // Through the internal modem the base routes as "router"; PPPoE or PPPoA is then
    // the modem's business.
    const bool throughModem = InternalModemInUse() && (mode == ModePppoe || mode == ModePppoa);
    if (!Send(SysModeCommands[throughModem ? ModeDialup : mode], ModeCommandFailed)) return false;
    // The WAN entry follows the mode on its own if refused.
    if (!Accepted(WanModeCommands[mode])) TraceIgnoredFailure("entry wan 22 connection mode: refused");
    StepBar();
    return true;
}

bool RegistrationRun::SendModemUse() {
    const WizardStateRecord& s = WizardState;
    if (s.ModemType == ModemNone) {
        return Send("sys adsl exclude", ModemUseFailed) && Send("pppoe hub ether", HubCommandFailed) &&
               Send("pppoe change ether", HubCommandFailed);
    }
    AddLine(ProductName() + "内蔵ADSLモデムの設定");
    const bool pppoeHubOnModem = InternalModemInUse() && s.SelectedMode == ModePppoe;
    if (!Send(s.UseInternalModem != 0 ? "sys adsl include" : "sys adsl exclude", ModemUseFailed) ||
        !Send(pppoeHubOnModem ? "pppoe hub adsl" : "pppoe hub ether", HubCommandFailed) ||
        !Send(pppoeHubOnModem ? "pppoe change adsl" : "pppoe change ether", HubCommandFailed)) {
        return false;
    }
    return s.UseInternalModem == 0 || SendAtmEntry();
}

bool RegistrationRun::SendAtmEntry() {
    const AtmSettingRecord& atm = WizardState.AtmSetting;
    if (HasControlByte(atm.Name)) return Fail(AtmNameFailed);
    return Send(CommandText("entry atm %d name %s", AtmEntry, atm.Name), AtmNameFailed) &&
           Send(CommandText(atm.Encapsulation == EncapsulationLlc ? "entry atm %d vc llcencap" : "entry atm %d vc vcmulti", AtmEntry),
                AtmCapsuleFailed) &&
           Send(CommandText("entry atm %d upvci %d", AtmEntry, static_cast<int>(atm.Vci)), AtmVciFailed) &&
           Send(CommandText("entry atm %d upvpi %d", AtmEntry, static_cast<int>(atm.Vpi)), AtmVpiFailed);
}

bool RegistrationRun::SendAdslMode() {
    StepBar();
    const char* command = "sys adslmode disable";
    if (InternalModemInUse() && WizardState.SelectedMode == ModePppoe) command = "sys adslmode pppoe";
    if (InternalModemInUse() && WizardState.SelectedMode == ModePppoa) command = "sys adslmode pppoa";
    if (!Send(command, AdslModeFailed)) return false;
    StepBar();
    return true;
}

bool RegistrationRun::RestartAndWait() {
    AddLine(ProductName() + "の再起動待ち(30秒～最大120秒お待ちください)");
    const RestartWait wait = RestartBaseAndWait([this] {
        ui::App().ProcessMessages();
        return !StopRequested();
    });
    if (wait == RestartWait::Abandoned) return false;
    // A base that has not answered within the limit is taken as back; the user is told
    // to wait up to that long, nothing more.
    if (wait == RestartWait::LimitReached) TraceIgnoredFailure("restart: no word from the base within the limit");
    StepBar();
    return true;
}

void RegistrationRun::RecordDialup() {
    AddLine("ダイヤルアップ接続併用の有無");
    // The base is configured either way; the choice only preselects the next run.
    if (StoreDialupChoice(WizardState.UseDialup) == 0) TraceIgnoredFailure("Dialup: the choice was not stored");
    StepBar();
}

bool RegistrationRun::Accepted(const std::string& command) {
    if (command.empty()) return false;
    return SendShellCommand(command.c_str(), WizardState.ReplyBuffer, sizeof WizardState.ReplyBuffer,
                            CommandTimeoutMs, WizardState.PromptPatterns) == 0;
}

bool RegistrationRun::Send(const std::string& command, const char* failure) {
    return Accepted(command) || Fail(failure);
}

void RegistrationRun::AddLine(const std::string& text) {
    page_.lstSetting.AddItem(text);
    page_.lstSetting.Repaint();
}

void RegistrationRun::StepBar() {
    page_.pbarSetting.StepBy(BarStep);
    page_.pbarSetting.Repaint();
}

bool RegistrationRun::Fail(const char* format) {
    if (page_.btnCancel) page_.btnCancel->SetEnabled(true);
    ui::App().MessageBox(WithProductName(format), AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok,
                         &page_);
    // Cancel is the one button left: it takes the focus from the greyed-out Execute, so
    // that the keyboard still works.
    if (page_.btnCancel) page_.btnCancel->SetFocus();
    Disconnect();
    return false;
}

bool RegistrationRun::StopRequested() {
    if (!BaseOperation::ShutdownRequested()) return false;
    Disconnect();
    return true;
}

int RegistrationRun::Connect() {
    AddLine(ProductName() + "に接続");
    const int result = ConnectBase(0);
    if (result == ConnectOk) {
        connected_ = true;
        StepBar();
    }
    return result;
}

void RegistrationRun::Disconnect() {
    if (!connected_) return;
    CloseBase();
    connected_ = false;
}

}  // namespace

void TfrmSetting::btnNextClick() {
    if (WizardState.NoDeviceMode == 0) {
        // Held until the sequence has let go of the libraries: a Yes to the cancel
        // question during the waits ends the wizard only then.
        BaseOperation operation;
        RegistrationRun run(*this);
        if (run.Execute() != RegistrationRun::Outcome::Registered) return;
    }
    pbarSetting.SetPosition(100);
    pbarSetting.Repaint();
    ShowEndPage();
}

void TfrmSetting::ShowEndPage() { MoveTo(EnsurePage(frmEnd)); }
