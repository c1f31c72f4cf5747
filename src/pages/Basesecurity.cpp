/*
 * Asks the base whether an administrator password is set and lays the page out by the answer. The
 * first showing runs ProbeBase and then ShowSecurityState, in that order, because the probe leaves
 * its outcome in WizardState.SecurityState and the layout reads it from there. The forward button
 * acts on the same value: it moves on, checks and stores the new password and device name, or
 * probes again. Members beside it record why a probe failed, for the notice shown and for callers
 * that drive the page.
 */
#include "pages/Basesecurity.h"

#include <string>

#include "link/Discovery.h"
#include "link/TextRoutines.h"
#include "pages/Lineselect.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/WizardState.h"
#include "store/ServiceAccount.h"

TfrmBaseSecurity* frmBaseSecurity = nullptr;
// Cleared at the end of the first FormShow, and set to 1 again by the function that FormCreate
// registers.
int32_t ProbePending = 1;

namespace {

const char* const NextCaption = "次へ(&N) >";
// OffersRetry compares the button's caption with this text, so the caption also serves as the sign
// that the page is in its retry state.
const char* const RetryCaption = "再試行(&N)";
const char* const NextToLineHint = "このボタンをクリックすると、「接続回線の選択」画面に進みます。";

const char* const PasswordMissing = "管理者用パスワードが指定されていません。";
const char* const PasswordHasBlank = "管理者用パスワードに半角スペースを用いることはできません。";
const char* const NewPasswordBadChar =
    "管理者用パスワードに使用できない文字が含まれています。\n半角英数字で64文字以内で指定してください。";
const char* const DeviceNameMissing = "装置名が指定されていません。";
const char* const NameBadChar =
    "装置名に使用できない文字が含まれています。\n半角英数字、ハイフン、アンダースコアで32文字以内で指定してください。";

// The notices are functions rather than constants because each one has the product name put into
// it when it is shown.
std::string NoticeNoPassword() {
    return "お使いの" + ProductName() +
           "ベースへの第三者による不意のアクセスを防止するためのセキュリティに関する設定を行います。";
}

std::string NoticePasswordSet() {
    return "お使いの" + ProductName() +
           "ベースのセキュリティ設定はすでに実行済みです。\n[次へ(N)>]ボタンをクリックしてください。"
           "続いて接続回線の選択を行います。";
}

// Shown for a failed probe unless the service account was the cause; that case has its own notice,
// as checking cables would not help there.
std::string NoticeUnreachable() {
    const std::string p = ProductName();
    return p + "に接続できませんでした。以下の点をご確認ください。\n\n・" + p +
           "とパソコンが正しく接続されているかどうか\n・" + p +
           "の電源が入っているかどうか\n・USB-LAN/zeruzをご使用の場合、ドライバがインストールされているかどうか\n\n"
           "[再試行(N)]ボタンをクリックすると、" + p + "の検索と設定値の取得を再試行できます。";
}

// The installation lacks its service account: nothing the user can check at the base.
std::string NoticeNoServiceAccount() {
    const std::string p = ProductName();
    return AppStrings[AppTitle] + std::string("のインストールが完了していないため、") + p +
           "にアクセスできませんでした。\n\nサービスアカウントを記入する設定ファイルと記入のしかたは、"
           "先ほどのメッセージのとおりです。インストールを行った管理者にお問い合わせください。\n\n"
           "記入後、[再試行(N)]ボタンをクリックすると、" + p + "の検索と設定値の取得を再試行できます。";
}

std::string RetryHint() {
    return "このボタンをクリックすると、" + ProductName() + "の検索と設定値の取得を再試行できます。";
}

// The part of the device-name explanation that the hint repeats.
std::string NameIntro() {
    const std::string p = ProductName();
    return "お使いのパソコンと" + p + "ベースをワイヤレスLANで接続する際に使用する" + p +
           "ベースの名称です。zeruz(USBボックス/カード)はこの名称を使ってベース区別します。"
           "通常は初期値のままご利用いただけます。";
}

}  // namespace

TfrmBaseSecurity::TfrmBaseSecurity()
    : WizardPage("frmBaseSecurity", "frmBaseSecurity"),
      pnlSecurity(Get<ui::Panel>("pnlSecurity")),
      lblPW(Get<ui::Label>("lblPW")),
      txtPW(Get<ui::Edit>("txtPW")),
      lblNoticePW(Get<ui::Label>("lblNoticePW")),
      lblName(Get<ui::Label>("lblName")),
      txtName(Get<ui::Edit>("txtName")),
      lblNoticeName(Get<ui::Label>("lblNoticeName")) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    btnNext.OnClick = [this] { btnNextClick(); };
}

// Sets the texts that do not depend on the probe. The second notice and the forward button's
// caption come from ShowSecurityState, which also replaces the button hint set here.
void TfrmBaseSecurity::FormCreate() {
    // A new run (the pages forgotten) probes the base afresh.
    RememberPageSlot([] { ProbePending = 1; });
    const std::string p = ProductName();
    SetCaption(p + "ベースのセキュリティ設定");
    imgImage.LoadPicture("BG00");
    lblStep.SetCaption("基本設定\nSTEP 2/7");
    lblNotice1.SetCaption(p + "ベースのセキュリティ設定を行います");
    lblNoticePW.SetCaption(p +
                           "ベースは、第三者による不意のアクセスや設定変更を防止するため、管理者パスワードを入力して"
                           "はじめてアクセスできるようになっています。パスワードに使用できるのは半角英数字・記号のみ"
                           "です。名前や生年月日など、他人から類推されやすい単語を用いることはお控えください。");
    lblNoticeName.SetCaption(NameIntro() +
                             "\n\n装置名はduzizaradiのアクセスポイント名欄に表示されます。装置名を変更した場合、"
                             "ベースを再起動することでアクセスポイント名欄に変更後の名称が表示されるようになります。");
    txtPW.SetHint(p +
                  "ベースは、管理者パスワードを入力してはじめてアクセスできるようになっています。パスワードに使用"
                  "できるのは半角英数字・記号のみです。他人から類推されやすい単語を用いることはお控えください。");
    txtName.SetHint(NameIntro());
    btnNext.SetHint("このボタンをクリックすると、次の画面に進みます。");
    if (btnPrev) btnPrev->SetHint(PrevButtonHint());
    if (btnCancel) btnCancel->SetHint(CancelButtonHint());
}

void TfrmBaseSecurity::FormShow() {
    InstallHintHandler();
    if (ProbePending != 1) return;  // later showings keep what the user left
    ProbeBase();
    ShowSecurityState();
    // Cleared last: if an exception leaves the probe or the layout, the value is still 1 and the
    // next showing probes again.
    ProbePending = 0;
}

namespace {

// Copies what the base reported into the shared record. The device name is taken over only when it
// was read; otherwise the name already in the record stays, and that is the one the page will
// offer.
void KeepBaseState(const BaseState& base) {
    WizardState.SysMode = base.SysMode;
    if (base.NameRead) CopyText(WizardState.DeviceName, base.DeviceName);
    WizardState.AdslMode = base.AdslMode;
    WizardState.AdslIncluded = base.AdslIncluded;
    WizardState.BaseType = base.BaseType;
    WizardState.ModemType = base.ModemType;
    WizardState.PppoeHub = base.PppoeHub;
    WizardState.PppoeChange = base.PppoeChange;
    CopyText(WizardState.ModemId, base.ModemId);
    WizardState.DslLineState = base.DslLineState;
}

}  // namespace

void TfrmBaseSecurity::ProbeBase() {
    // Reset before anything can fail, so that a retry does not report the cause of the probe
    // before it.
    lacksServiceAccount_ = false;
    probeFailedAt_ = ProbeStage::None;
    probeLogin_ = ConnectOk;
    // Without a device there is nothing to log in to, so the service account is not needed and not
    // read.
    if (WizardState.NoDeviceMode == 0) {
        // Read again on every probe: a retry after the file was mended needs no restart.
        const ServiceAccountTrouble trouble = ReloadServiceAccount();
        if (trouble != ServiceAccountTrouble::None) {
            // No login was tried: the installation is at fault, not the base or its cables.
            lacksServiceAccount_ = true;
            ui::App().MessageBox(ServiceAccountTroubleText(trouble), AppStrings[AppTitle], ui::MsgIcon::Warning,
                                 ui::MsgButtons::Ok, this);
            // ShowSecurityState and btnNextClick treat this as any failed probe and offer a retry.
            // The failed stage and login result keep their reset values (None and ConnectOk), so
            // only lacksServiceAccount_ tells this case from the others.
            WizardState.SecurityState = SecurityProbeFailed;
            return;
        }
    }
    // Declared outside the block so that the findings outlive the operation: BaseOperation ends at
    // the closing brace, before any of them is stored.
    ProbeFindings found;
    {
        // The busy window processes messages while the base is asked; a Yes to the cancel
        // question then must wait until the libraries are no longer in use.
        BaseOperation operation;
        found = ProbeSecurity();
    }
    WizardState.SecurityState = found.Security;
    probeFailedAt_ = found.FailedAt;
    probeLogin_ = found.Login;
    // When a real base was asked but its state could not be read, neither branch runs and the
    // record keeps its earlier values.
    if (found.StateRead) {
        KeepBaseState(found.State);
    } else if (WizardState.NoDeviceMode) {
        // Without a base the start-up overrides stand for what it would have said.
        WizardState.BaseType = Overridden(WizardState.BaseType, WizardState.BaseTypeOverride);
        WizardState.ModemType = Overridden(WizardState.ModemType, WizardState.ModemTypeOverride);
    }
}

// Two states have a layout of their own, and any other value counts as a failed probe. The input
// panel is both enabled and visible only while a password is asked for.
void TfrmBaseSecurity::ShowSecurityState() {
    const int state = WizardState.SecurityState;
    const bool askForInputs = state == SecurityNoPassword;
    switch (state) {
        case SecurityNoPassword:
            lblNotice2.SetCaption(NoticeNoPassword());
            break;
        case SecurityPasswordSet:
            lblNotice2.SetCaption(NoticePasswordSet());
            break;
        default:
            lblNotice2.SetCaption(lacksServiceAccount_ ? NoticeNoServiceAccount() : NoticeUnreachable());
            break;
    }
    SetGroupEnabled(pnlSecurity, askForInputs);
    pnlSecurity.SetVisible(askForInputs);
    // Each call in this state empties the password and puts the recorded name back, discarding
    // what was typed. It is therefore called after a probe, not on later showings.
    if (askForInputs) {
        txtPW.SetText("");
        txtName.SetText(platform::SjisToUtf8(WizardState.DeviceName));
    }
    // Has to name the same states as the default branch in btnNextClick, or the button would say
    // one thing and do another.
    const bool retry = state != SecurityNoPassword && state != SecurityPasswordSet;
    btnNext.SetCaption(retry ? RetryCaption : NextCaption);
    btnNext.SetHint(retry ? RetryHint() : std::string(NextToLineHint));
}

// Leaves the page only when a password is already set or the new inputs pass. In the retry case it
// stays here and lays the page out again for the new outcome.
void TfrmBaseSecurity::btnNextClick() {
    switch (WizardState.SecurityState) {
        case SecurityPasswordSet:
            GoToLinePage();
            return;
        case SecurityNoPassword:
            if (!InputsValid()) return;
            // Reached only with valid inputs. Both are converted to Shift-JIS for the record, and
            // the typed name replaces the one the base reported.
            CopyText(WizardState.NewPassword, platform::Utf8ToSjis(txtPW.Text()).c_str());
            CopyText(WizardState.DeviceName, platform::Utf8ToSjis(txtName.Text()).c_str());
            GoToLinePage();
            return;
        default:
            ProbeBase();
            ShowSecurityState();
            // The base answered and asks for a password: the user types next, not clicks.
            if (WizardState.SecurityState == SecurityNoPassword) txtPW.SetFocus();
            return;
    }
}

bool TfrmBaseSecurity::InputsValid() {
    const std::string& password = txtPW.Text();
    const std::string& name = txtName.Text();
    // The conditions are all evaluated while the table is built, before any message appears; the
    // loop then only picks the first that failed. The order matters where several fail at once: an
    // empty password and an empty name give just the password message.
    struct Check {
        bool failed;
        const char* message;
        ui::Edit& field;
    };
    // In the order the user is told about them: the first failure is the one shown.
    const Check checks[] = {
        {password.empty(), PasswordMissing, txtPW},
        {password.find(' ') != std::string::npos, PasswordHasBlank, txtPW},
        {IsAlphanumeric(password.c_str()) == 0, NewPasswordBadChar, txtPW},
        {name.empty(), DeviceNameMissing, txtName},
        {IsAlnumDashUnderscore(name.c_str()) == 0, NameBadChar, txtName},
    };
    for (const Check& check : checks) {
        if (!check.failed) continue;
        Refuse(check.message, check.field);
        return false;
    }
    return true;
}

// The focus moves after the message box has been answered, so the user can correct the field at
// once.
void TfrmBaseSecurity::Refuse(const char* message, ui::Edit& field) {
    ui::App().MessageBox(message, AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
    field.SetFocus();
}

void TfrmBaseSecurity::GoToLinePage() { MoveTo(EnsurePage(frmLineSelect)); }

// ---- Acting as the user ----------------------------------------------------------------

bool TfrmBaseSecurity::OffersRetry() const { return btnNext.Caption() == RetryCaption; }

// Relies on ShowSecurityState making this panel visible in the no-password state alone. It asks
// whether the panel is showing, not what the state is.
bool TfrmBaseSecurity::AsksForNewAccount() const { return pnlSecurity.Showing(); }

// The password goes first, and the name is not tried if that fails. If the name fails, the
// password stays typed. Nothing is validated or stored until the forward button is clicked.
bool TfrmBaseSecurity::EnterNewAccount(const std::string& password, const std::string& deviceName) {
    return EnterText(txtPW, password) && (deviceName.empty() || EnterText(txtName, deviceName));
}
