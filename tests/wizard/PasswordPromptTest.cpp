// The administrator password prompt: what it accepts, what it refuses and how it ends.
#include <functional>
#include <string>

#include "WizardFixture.h"
#include "pages/Login.h"
#include "ui/UserInput.h"

namespace {

// Plays the user inside the modal administrator password prompt and checks what the prompt returns
// and leaves in WizardState.LoginPassword. Each test hands Ask a function that runs while the
// dialog is up and has to end it, because Ask returns only when the prompt does. Most tests first
// fill LoginPassword with "previous", so a password that was left alone can be told from one that
// was written, even an empty one.
class PasswordPrompt : public WizardFixture {
protected:
    // Shows the prompt and lets act do what the user does inside it.
    int Ask(std::function<void(TfrmLogin&)> act) {
        // The handler has to be in place before the prompt opens. The cast is unchecked, so the
        // login dialog must be the only modal form shown during Ask.
        front.OnModalShown = [act](ui::Form& form) { act(static_cast<TfrmLogin&>(form)); };
        return AskAdminPassword();
    }
};

struct TypedCase {
    const char* typed;
    const char* stored;  // what LoginPassword receives
};

TEST_F(PasswordPrompt, BlanksAreDroppedAndAllowedPasswordsAccepted) {
    const TypedCase cases[] = {
        {"Adm 1n", "Adm1n"},
        {"a-b_C9", "a-b_C9"},
        {"   ", ""},  // only blanks: empty, and the login decides
        {"", ""},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        CopyText(WizardState.LoginPassword, "previous");
        const int result = Ask([&](TfrmLogin& dialog) {
            EXPECT_EQ(dialog.txtPW.Text(), "");  // every showing starts empty
            EXPECT_EQ(dialog.Caption(), AppStrings[AppTitle]);
            ui::input::TypeText(dialog.txtPW, c.typed);
            // A failed ASSERT leaves only this lambda, not the test, so the checks after Ask still
            // run.
            ASSERT_TRUE(ui::input::PressEnter(dialog));
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(PromptAccepted, 1);
        EXPECT_STREQ(WizardState.LoginPassword, c.stored);
        EXPECT_EQ(frmLogin, nullptr);
    }
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
}

TEST_F(PasswordPrompt, RefusedCharactersKeepTheDialogOpen) {
    for (const char* typed : {"pass!word", "ｐａｓｓ", "pa,ss"}) {
        SCOPED_TRACE(typed);
        // Each case expects exactly one message box, so those of the case before must be gone.
        front.ClearScript();
        CopyText(WizardState.LoginPassword, "previous");
        const int result = Ask([&](TfrmLogin& dialog) {
            ui::input::TypeText(dialog.txtPW, typed);
            ASSERT_TRUE(ui::input::Click(dialog.btnOK));
            // Still open, the focus back in the field, the text as typed.
            EXPECT_EQ(dialog.GetModalResult(), ui::ModalResult::None);
            EXPECT_EQ(dialog.ActiveControl(), &dialog.txtPW);
            EXPECT_EQ(dialog.txtPW.Text(), typed);
            // The refused OK left the dialog open, so the case ends it here; the 0 checked below
            // comes from this Cancel.
            ui::input::Click(dialog.btnCancel);
        });
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(WizardState.LoginPassword, "previous");
        ASSERT_EQ(front.MessageBoxes().size(), 1u);
        const auto& box = front.MessageBoxes()[0];
        EXPECT_EQ(box.Text,
                  "パスワードに使用できない文字が含まれています。\n"
                  "半角英数字、ハイフン、アンダースコアで64文字以内で指定してください。");
        EXPECT_EQ(box.Caption, AppStrings[AppTitle]);
        EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, ui::MsgButtons::Ok);
        EXPECT_EQ(box.Owner, "frmLogin");
    }
}

TEST_F(PasswordPrompt, CancelEscapeAndCloseBoxLeaveThePasswordAlone) {
    const std::function<void(TfrmLogin&)> ways[] = {
        [](TfrmLogin& d) { ui::input::Click(d.btnCancel); },
        [](TfrmLogin& d) { ui::input::PressEscape(d); },
        [](TfrmLogin& d) { ui::input::RequestClose(d); },
    };
    for (const auto& leave : ways) {
        CopyText(WizardState.LoginPassword, "previous");
        EXPECT_EQ(Ask([&](TfrmLogin& d) {
                      // An acceptable password, so one wrongly kept would show up as "typed1".
                      ui::input::TypeText(d.txtPW, "typed1");
                      leave(d);
                  }),
                  0);
        EXPECT_STREQ(WizardState.LoginPassword, "previous");
        EXPECT_EQ(frmLogin, nullptr);
    }
}

TEST_F(PasswordPrompt, FieldTakesSixtyFourCharactersAndOnlyOneDialogIsUp) {
    // Neither 0 nor 1, so the check for 0 also proves that the nested call ran.
    int nested = -1;
    Ask([&](TfrmLogin& dialog) {
        // Six characters more than fit: the field keeps the first 64 and drops the rest.
        ui::input::TypeText(dialog.txtPW, std::string(70, 'x'));
        EXPECT_EQ(dialog.txtPW.Text(), std::string(64, 'x'));
        EXPECT_EQ(dialog.txtPW.DisplayText(), std::string(64, '*'));
        // Must return at once with 0 and leave the first dialog working: its OK still stores the
        // 64 characters.
        nested = AskAdminPassword();  // a second prompt while this one is up
        ui::input::Click(dialog.btnOK);
    });
    EXPECT_EQ(nested, 0);
    EXPECT_STREQ(WizardState.LoginPassword, std::string(64, 'x').c_str());
}

}  // namespace
