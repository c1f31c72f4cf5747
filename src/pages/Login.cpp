#include "pages/Login.h"

#include <memory>
#include <string>

#include "link/TextRoutines.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "ui/Application.h"
#include "ui/Layout.h"
#include "ui/UserInput.h"

TfrmLogin* frmLogin = nullptr;
int32_t PromptAccepted = 0;

namespace {

// Blanks are dropped from what was typed before it is checked; the walk covers the
// whole field (64 characters) with room to spare.
constexpr int PasswordStripLimit = 128;

// A layout that does not build leaves controls missing, which Get reports and ends.
ui::Form& Built(ui::Form& form) {
    ui::BuildForm(form, "frmLogin");
    return form;
}

const char* const AdminPasswordBadChar =
    "パスワードに使用できない文字が含まれています。\n半角英数字、ハイフン、アンダースコアで64文字以内で指定してください。";

}  // namespace

std::string AdminPasswordRefusedNote() {
    return std::string(AppStrings[AppProductName]) + "がパスワードを\n受け付けませんでした。";
}

TfrmLogin::TfrmLogin()
    : ui::Form("frmLogin"),
      boxLogin(Built(*this).Get<ui::GroupBox>("boxLogin")),
      imgIcon1(Get<ui::Image>("imgIcon1")),
      lblLogin(Get<ui::Label>("lblLogin")),
      lblPW(Get<ui::Label>("lblPW")),
      txtPW(Get<ui::Edit>("txtPW")),
      btnOK(Get<ui::Button>("btnOK")),
      btnCancel(Get<ui::Button>("btnCancel")),
      lblRefused(Get<ui::Label>("lblRefused")) {
    OnCreate = [this] { FormCreate(); };
    btnOK.OnClick = [this] { btnOKClick(); };
    btnCancel.OnClick = [this] { btnCancelClick(); };
}

void TfrmLogin::FormCreate() {
    SetCaption(AppStrings[AppTitle]);
    lblLogin.SetCaption("動作モードを変更するには、管理者用パスワードの入力が必要です。\n管理者用パスワードを入力して[OK]"
                        "ボタンをクリックすると、指定されたパスワードを使って" +
                        std::string(AppStrings[AppProductName]) +
                        "にアクセスし、動作モードを変更します。\n[キャンセル]ボタンをクリックすると登録処理をキャンセルし、"
                        "「設定の登録」画面に戻ります。");
}

void TfrmLogin::ShowRefusal() {
    lblRefused.SetCaption(AdminPasswordRefusedNote());
    lblRefused.Show();
}

void TfrmLogin::btnOKClick() {
    const std::string typed = platform::Utf8ToSjis(txtPW.Text());
    const std::string password = StripBlanks(typed.c_str(), PasswordStripLimit);
    if (IsAlnumDashUnderscore(password.c_str()) == 1) {
        PromptAccepted = 1;
        CopyText(WizardState.LoginPassword, password.c_str());
        Close();
        return;
    }
    // The button has already set the dialog's result: take it back, the dialog stays.
    SetModalResult(ui::ModalResult::None);
    ui::App().MessageBox(AdminPasswordBadChar, AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
    txtPW.SetFocus();
}

void TfrmLogin::btnCancelClick() {
    PromptAccepted = 0;
    Close();
}

int AskAdminPassword(bool afterRefusal) {
    PromptAccepted = 0;
    if (frmLogin) return 0;
    // A new dialog per showing, so the field always starts empty.
    std::unique_ptr<TfrmLogin> dialog = ui::MakeForm<TfrmLogin>();
    if (afterRefusal) dialog->ShowRefusal();
    frmLogin = dialog.get();
    dialog->ShowModal();
    frmLogin = nullptr;
    dialog.reset();
    return PromptAccepted;
}

// ---- Acting as the user ----------------------------------------------------------------

bool TfrmLogin::AnswerPassword(const std::string& password) {
    return ui::input::TypeText(txtPW, password) && ui::input::Click(btnOK);
}

bool TfrmLogin::Cancel() { return ui::input::Click(btnCancel); }
