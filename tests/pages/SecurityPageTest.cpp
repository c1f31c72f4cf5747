// The security page without a base: no-device mode, and the layouts of the probe's
// outcomes set directly.
#include <cstring>

#include "PageFixture.h"
#include "pages/Basesecurity.h"
#include "pages/Lineselect.h"

namespace {

const char NextToLineHint[] = "このボタンをクリックすると、「接続回線の選択」画面に進みます。";

// Every test works on the one frmBaseSecurity form and on the global WizardState. Tests that need
// a value in WizardState while the page opens set it before Open, and the others change it
// afterwards and call ShowSecurityState themselves.
class SecurityPage : public PageFixture {
protected:
    TfrmBaseSecurity& page() { return *frmBaseSecurity; }
    // The assertions stop only this helper when typing fails. The calling test records the failure
    // but carries on with its next statement.
    void Enter(const char* password, const char* name) {
        ASSERT_TRUE(front.TypeText(page().txtPW, password));
        ASSERT_TRUE(front.TypeText(page().txtName, name));
    }
};

TEST_F(SecurityPage, NoDeviceModeAsksForPasswordAndEmptyName) {
    // Has to stand before Open, because opening is what turns the override into BaseType 1. The
    // page then settles in state 0 at once, with no probe pending and no message box.
    WizardState.BaseTypeOverride = 1;
    TfrmBaseSecurity& p = Open(frmBaseSecurity);

    EXPECT_EQ(WizardState.SecurityState, 0);
    EXPECT_EQ(WizardState.BaseType, 1);
    EXPECT_EQ(ProbePending, 0);
    EXPECT_TRUE(front.MessageBoxes().empty());
    EXPECT_EQ(p.Caption(), "VARNOXベースのセキュリティ設定");
    EXPECT_EQ(p.lblNotice1.Caption(), "VARNOXベースのセキュリティ設定を行います");
    EXPECT_EQ(p.lblNotice2.Caption(),
              "お使いのVARNOXベースへの第三者による不意のアクセスを防止するためのセキュリティに関する設定を行います。");
    EXPECT_EQ(p.lblStep.Caption(), "基本設定\nSTEP 2/7");
    EXPECT_EQ(p.lblNoticeName.Caption(),
              "お使いのパソコンとVARNOXベースをワイヤレスLANで接続する際に使用するVARNOXベースの名称です。zeruz(USB"
              "ボックス/カード)はこの名称を使ってベース区別します。通常は初期値のままご利用いただけます。\n\n装置名は"
              "duzizaradiのアクセスポイント名欄に表示されます。装置名を変更した場合、ベースを再起動することでアクセス"
              "ポイント名欄に変更後の名称が表示されるようになります。");
    EXPECT_TRUE(p.pnlSecurity.Visible());
    EXPECT_TRUE(p.txtPW.EnabledInTree());
    EXPECT_TRUE(p.txtName.EnabledInTree());
    EXPECT_EQ(p.txtName.Text(), "");
    EXPECT_EQ(p.btnNext.Caption(), "次へ(&N) >");
    EXPECT_EQ(p.btnNext.Hint(), NextToLineHint);
    EXPECT_EQ(p.txtPW.DisplayText(), "");
}

// Drives ShowSecurityState with each value of SecurityState: 1 for a password already set, -1 for
// no connection and 0 for input. The input case comes last so that it has to undo the disabled
// controls and the retry caption left by the case before it.
TEST_F(SecurityPage, LayoutFollowsTheProbeOutcome) {
    struct Case {
        int state;
        const char* notice;
        bool asks;
        const char* nextCaption;
        const char* nextHint;
    };
    const Case cases[] = {
        {1,
         "お使いのVARNOXベースのセキュリティ設定はすでに実行済みです。\n[次へ(N)>]ボタンをクリックしてください。"
         "続いて接続回線の選択を行います。",
         false, "次へ(&N) >", NextToLineHint},
        {-1,
         "VARNOXに接続できませんでした。以下の点をご確認ください。\n\n・VARNOXとパソコンが正しく接続されているかどうか\n"
         "・VARNOXの電源が入っているかどうか\n・USB-LAN/zeruzをご使用の場合、ドライバがインストールされているかどうか"
         "\n\n[再試行(N)]ボタンをクリックすると、VARNOXの検索と設定値の取得を再試行できます。",
         false, "再試行(&N)", "このボタンをクリックすると、VARNOXの検索と設定値の取得を再試行できます。"},
        {0, "お使いのVARNOXベースへの第三者による不意のアクセスを防止するためのセキュリティに関する設定を行います。", true,
         "次へ(&N) >", NextToLineHint},
    };
    // The name is put in place before the page opens. After the last case it must be back in
    // txtName, although two layouts without input have been shown in between.
    CopyText(WizardState.DeviceName, "BASE-7");
    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    // Typed so that the empty password field checked after the loop proves a clearing, and not
    // merely a field nobody touched.
    ASSERT_TRUE(front.TypeText(p.txtPW, "typed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        WizardState.SecurityState = c.state;
        p.ShowSecurityState();
        EXPECT_EQ(p.lblNotice2.Caption(), c.notice);
        EXPECT_EQ(p.pnlSecurity.Visible(), c.asks);
        // The casts give the braced list a single element type. The panel, a label and both edits
        // have different classes, and the loop could not deduce a type from them.
        for (ui::Control* control : {static_cast<ui::Control*>(&p.pnlSecurity), static_cast<ui::Control*>(&p.txtPW),
                                     static_cast<ui::Control*>(&p.lblName), static_cast<ui::Control*>(&p.txtName)}) {
            EXPECT_EQ(control->Enabled(), c.asks) << control->Name();
        }
        EXPECT_EQ(p.btnNext.Caption(), c.nextCaption);
        EXPECT_EQ(p.btnNext.Hint(), c.nextHint);
    }
    // Back to the input layout: the password starts empty, the name is the base's.
    EXPECT_EQ(p.txtPW.Text(), "");
    EXPECT_EQ(p.txtName.Text(), "BASE-7");
}

// Each case fails on one check while often breaking a later one too, so the message shown tells
// which check ran first. For example "pass-word" with an empty name must complain about the
// characters in the password, not about the missing name.
TEST_F(SecurityPage, ChecksRunInOrderAndStopAtTheFirstFailure) {
    const char PasswordMissing[] = "管理者用パスワードが指定されていません。";
    const char PasswordBlank[] = "管理者用パスワードに半角スペースを用いることはできません。";
    const char PasswordChars[] =
        "管理者用パスワードに使用できない文字が含まれています。\n半角英数字で64文字以内で指定してください。";
    const char NameMissing[] = "装置名が指定されていません。";
    const char NameChars[] =
        "装置名に使用できない文字が含まれています。\n半角英数字、ハイフン、アンダースコアで32文字以内で指定してください。";
    struct Case {
        const char* password;
        const char* name;
        const char* message;
        bool focusOnName;
    };
    // The order that follows from the cases is password missing, password with blanks, password
    // characters, name missing, name characters. "pässword" and "ベース" cover letters outside ASCII
    // in either field.
    const Case cases[] = {
        {"", "", PasswordMissing, false},
        {"   ", "", PasswordBlank, false},  // blanks only: not "missing"
        {"pass word", "base", PasswordBlank, false},
        {"pass-word", "", PasswordChars, false},
        {"pässword", "base", PasswordChars, false},
        {"secret1", "", NameMissing, true},
        {"secret1", "my.base", NameChars, true},
        {"secret1", "ベース", NameChars, true},
    };
    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.name);
        // All eight cases share one page and one front, so each starts from a cleared script
        // before it types its own texts.
        front.ClearScript();
        Enter(c.password, c.name);
        ASSERT_TRUE(front.Click(p.btnNext));

        const auto box = OnlyMessage();
        EXPECT_EQ(box.Text, c.message);
        EXPECT_EQ(box.Caption, "VARNOXベース基本設定ウィザード");
        EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, ui::MsgButtons::Ok);
        // The focus must land in the field the message is about, ready for correction.
        EXPECT_TRUE(HasFocus(p, c.focusOnName ? p.txtName : p.txtPW));
        EXPECT_EQ(frmLineSelect, nullptr);
        EXPECT_TRUE(p.Visible());
        // Holds for the name failures as well. "secret1" passes its own checks, yet nothing is
        // stored until the name has passed too.
        EXPECT_STREQ(WizardState.NewPassword, "");
    }
}

TEST_F(SecurityPage, ValidInputsAreStoredAndLeadToTheLinePage) {
    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    // The hyphen and the underscore are allowed in the name, whereas the password rule refuses a
    // hyphen, as the case "pass-word" shows.
    Enter("Secret42", "my-base_2");
    ASSERT_TRUE(front.Click(p.btnNext));

    EXPECT_TRUE(front.MessageBoxes().empty());
    EXPECT_STREQ(WizardState.NewPassword, "Secret42");
    EXPECT_STREQ(WizardState.DeviceName, "my-base_2");
    ASSERT_NE(frmLineSelect, nullptr);
    EXPECT_TRUE(frmLineSelect->Visible());
    EXPECT_FALSE(p.Visible());
    // Moving on records the page being left, so the first entry of the history is this page and
    // not the line page.
    EXPECT_EQ(WizardState.PageHistory.Depth, 1);
    EXPECT_EQ(WizardState.PageHistory.Pages[0], &p);
}

// The password field is empty here, which in state 0 would raise the message about a missing
// password. In state 1 the button skips the checks and the storing, so "kept" and "BASE-7"
// survive.
TEST_F(SecurityPage, PasswordAlreadySetPassesWithoutTouchingTheInputs) {
    CopyText(WizardState.DeviceName, "BASE-7");
    CopyText(WizardState.NewPassword, "kept");
    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    WizardState.SecurityState = 1;
    p.ShowSecurityState();
    ASSERT_TRUE(front.Click(p.btnNext));

    EXPECT_TRUE(front.MessageBoxes().empty());
    EXPECT_STREQ(WizardState.NewPassword, "kept");
    EXPECT_STREQ(WizardState.DeviceName, "BASE-7");
    ASSERT_NE(frmLineSelect, nullptr);
    EXPECT_TRUE(frmLineSelect->Visible());
}

TEST_F(SecurityPage, ShowingAgainNeitherProbesNorClearsWhatWasTyped) {
    TfrmBaseSecurity& p = Open(frmBaseSecurity);
    Enter("half", "typed-name");
    // A later showing must keep the page as it is: were the probe run again, this
    // layout would be replaced.
    WizardState.SecurityState = 1;
    p.Hide();
    p.Show();

    // Laying out the input state again empties the password field, as the layout test shows.
    // "half" still being there therefore means that the second showing did not apply a layout.
    EXPECT_EQ(p.txtPW.Text(), "half");
    EXPECT_EQ(p.txtName.Text(), "typed-name");
    EXPECT_TRUE(p.pnlSecurity.Visible());
}

}  // namespace
