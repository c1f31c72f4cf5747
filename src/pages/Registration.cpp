// The registration sequence behind the confirmation page's execute button: over one
// logged-in shell connection it sends the settings built from the wizard state, saves
// them, has the base restart and waits for it, records the dial-up choice and moves on
// to the end page. The page shows each stage as a line and a bar while it runs.
#include <iterator>
#include <string>
#include <vector>

#include "app/Splash.h"
#include "link/BaseLink.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/RegistrationSettings.h"
#include "pages/Setting.h"
#include "state/MessageText.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"
#include "store/Registry.h"

namespace {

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
    // Sends the settings in order, each with its progress line and bar steps.
    Outcome SendSettings(const std::vector<RegistrationSetting>& settings);
    void BeforeSetting(const RegistrationSetting& setting);
    bool SendSetting(const RegistrationSetting& setting);
    bool AfterSetting(const RegistrationSetting& setting);
    // Restarts the base and waits for it; false when the wizard is being ended.
    bool RestartAndWait();
    void RecordDialup();

    // The base's verdict on one setting; on refusal takes the failure exit with the message.
    bool Sent(bool accepted, const char* failure);
    void AddLine(const std::string& text);
    void StepBar();
    // The failure exit: message, only Cancel left enabled, connection closed.
    bool Fail(const char* format);
    // The user has chosen to end the wizard: close what is open and send nothing more.
    bool StopRequested();
    // Opens the shell connection with the account; once open it is this run's to close.
    int Connect(const char* id, const char* password);
    // Closes the shell connection if this run opened it.
    void Disconnect();

    TfrmSetting& page_;
    BaseLink base_;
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
    if (const Outcome sent = SendSettings(RegistrationSettings(WizardState)); sent != Outcome::Registered) return sent;

    AddLine(ProductName() + "の設定値の保存");
    if (!Sent(base_.SaveSystem(), SaveFailed)) return Outcome::Failed;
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
    switch (Connect(DefaultAccount.Id, DefaultAccount.Password)) {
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
    for (bool refused = false;; refused = true) {
        // Asked again with a note that the base refused the last password.
        if (AskAdminPassword(refused) == 0) {
            page_.RestoreConfirmView();
            return Login::Cancelled;
        }
        switch (Connect("Admin", WizardState.LoginPassword)) {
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

RegistrationRun::Outcome RegistrationRun::SendSettings(const std::vector<RegistrationSetting>& settings) {
    for (const RegistrationSetting& setting : settings) {
        BeforeSetting(setting);
        if (SendSetting(setting) && AfterSetting(setting)) continue;
        // Only the first-time settings wait long enough for the user to end the wizard.
        const bool firstTime = setting.Id == SettingId::AdminPassword || setting.Id == SettingId::DeviceName;
        return firstTime && StopRequested() ? Outcome::Stopped : Outcome::Failed;
    }
    return Outcome::Registered;
}

// The progress line a stage begins with.
void RegistrationRun::BeforeSetting(const RegistrationSetting& setting) {
    switch (setting.Id) {
        case SettingId::AdminPassword:
            AddLine(ProductName() + "の管理者用パスワードの登録");
            break;
        case SettingId::DeviceName:
            AddLine(ProductName() + "の装置名の登録");
            break;
        case SettingId::Mode: {
            const int32_t mode = setting.Number;
            const bool knownMode = mode >= 0 && mode < static_cast<int32_t>(std::size(ModeNames));
            AddLine(ProductName() + "の動作モード設定(" + (knownMode ? ModeNames[mode] : "") + ")");
            break;
        }
        case SettingId::ModemUse:
            // A base without a modem is told so without a line of its own.
            if (WizardState.ModemType != ModemNone) AddLine(ProductName() + "内蔵ADSLモデムの設定");
            break;
        case SettingId::ModemMode:
            StepBar();
            break;
        default:
            break;
    }
}

bool RegistrationRun::SendSetting(const RegistrationSetting& setting) {
    const int32_t n = setting.Number;
    const PppoePort port = n == SettingPortAdsl ? PppoePort::Adsl : PppoePort::Ether;
    switch (setting.Id) {
        case SettingId::AdminPassword:
            return Sent(base_.SetAdminPassword(DefaultAccount.Password, setting.Text.c_str()), PasswordCommandFailed);
        case SettingId::DeviceName:
            return Sent(base_.SetDeviceName(setting.Text.c_str()), NameCommandFailed);
        case SettingId::Mode:
            return Sent(base_.SetOperationMode(n, setting.ThroughModem), ModeCommandFailed);
        case SettingId::WanMode:
            // The WAN entry follows the mode on its own if refused.
            if (!base_.SetWanEntry(n)) TraceIgnoredFailure("entry wan 22 connection mode: refused");
            return true;
        case SettingId::ModemUse:
            return Sent(base_.SetModemUse(n != 0), ModemUseFailed);
        case SettingId::PppoeHub:
            return Sent(base_.SetPppoeHub(port), HubCommandFailed);
        case SettingId::PppoeChange:
            return Sent(base_.SetPppoeChange(port), HubCommandFailed);
        case SettingId::AtmName:
            return Sent(base_.SetAtmName(setting.Text.c_str()), AtmNameFailed);
        case SettingId::Encapsulation:
            return Sent(base_.SetAtmEncapsulation(n), AtmCapsuleFailed);
        case SettingId::Vci:
            return Sent(base_.SetAtmVci(n), AtmVciFailed);
        case SettingId::Vpi:
            return Sent(base_.SetAtmVpi(n), AtmVpiFailed);
        case SettingId::ModemMode: {
            const ModemLineMode mode = n == SettingModemPppoe   ? ModemLineMode::Pppoe
                                       : n == SettingModemPppoa ? ModemLineMode::Pppoa
                                                                : ModemLineMode::Disabled;
            return Sent(base_.SetModemLineMode(mode), AdslModeFailed);
        }
    }
    return false;
}

// The bar steps and waits that close a stage; false when the wizard is being ended.
bool RegistrationRun::AfterSetting(const RegistrationSetting& setting) {
    switch (setting.Id) {
        case SettingId::AdminPassword:
        case SettingId::WanMode:
        case SettingId::ModemMode:
            StepBar();
            return true;
        case SettingId::DeviceName:
            StepBar();
            AddLine(ProductName() + "の無線通信の復帰待ち(15秒お待ちください)");
            WaitPumping(WirelessWaitMs);
            if (StopRequested()) return false;
            StepBar();
            AddLine(ProductName() + "に現在時刻を登録");
            // A clock left unset is no reason to stop.
            if (!base_.SetClockToNow()) TraceIgnoredFailure("time: the base did not take the clock");
            StepBar();
            return true;
        default:
            return true;
    }
}

bool RegistrationRun::RestartAndWait() {
    AddLine(ProductName() + "の再起動待ち(30秒～最大120秒お待ちください)");
    // The windows are served by the link's wait between the polls.
    const RestartWait wait = base_.RestartAndWait([this] { return !StopRequested(); });
    if (wait == RestartWait::Abandoned) {
        StopRequested();  // closes the connection
        return false;
    }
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

bool RegistrationRun::Sent(bool accepted, const char* failure) {
    return accepted || Fail(failure);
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

int RegistrationRun::Connect(const char* id, const char* password) {
    AddLine(ProductName() + "に接続");
    const int result = base_.Connect(id, password, false);
    if (result == ConnectOk) {
        connected_ = true;
        StepBar();
    }
    return result;
}

void RegistrationRun::Disconnect() {
    if (!connected_) return;
    base_.Close();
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
