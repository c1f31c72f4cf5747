#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"
#include "ui/Boundary.h"

namespace {

using uitest::HeadlessTest;
using namespace ui;
using headless::MessageBoxRecord;

class FormTest : public HeadlessTest {};

TEST_F(FormTest, OptionsFormOneGroupPerParent) {
    Form& page = Build("frmModeSelect");
    page.Show();
    auto& yes = page.Get<RadioButton>("optModemYes");
    auto& no = page.Get<RadioButton>("optModemNo");
    auto& pppoe = page.Get<RadioButton>("optADSLPPPoE");
    auto& local = page.Get<RadioButton>("optADSLLocal");
    auto& otherLocal = page.Get<RadioButton>("optOtherLocal");
    int noClicks = 0;
    no.OnClick = [&] { ++noClicks; };

    pppoe.SetChecked(true);
    otherLocal.SetChecked(true);
    ASSERT_TRUE(user.Click(yes));
    ASSERT_TRUE(user.Click(no));
    EXPECT_FALSE(yes.Checked());
    EXPECT_TRUE(no.Checked());
    EXPECT_TRUE(pppoe.Checked()) << "another parent's group is untouched";
    EXPECT_TRUE(otherLocal.Checked());

    ASSERT_TRUE(user.Click(local));
    EXPECT_FALSE(pppoe.Checked());
    EXPECT_TRUE(no.Checked());

    // Clicking the checked option again is no change and no click event.
    ASSERT_TRUE(user.Click(no));
    EXPECT_EQ(noClicks, 1);

    // A greyed-out group takes no clicks.
    page.Get<Panel>("pnlModemNo").SetEnabled(false);
    EXPECT_FALSE(user.Click(pppoe));
    EXPECT_TRUE(local.Checked());
}

TEST_F(FormTest, HintIsThatOfTheNearestParentWithOneWorkedOutWhenIdle) {
    Form& page = Build("frmLineSelect");
    page.Show();
    auto& panel = page.Get<Panel>("pnlMode");
    auto& option = page.Get<RadioButton>("optLineCATV");
    auto& label = page.Get<Label>("lblLineCATV");
    panel.SetHint("panel");
    option.SetHint("short|option");
    int changes = 0;
    App().OnHint = [&] { ++changes; };

    user.Hover(&label);
    EXPECT_EQ(App().Hint(), "") << "not before the application falls idle";
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "panel");

    option.SetEnabled(false);
    user.Hover(&option);
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "short|option") << "disabled controls keep their hint";
    EXPECT_EQ(LongHint(App().Hint()), "option");

    App().ProcessMessages();
    EXPECT_EQ(changes, 2) << "notified on changes only";

    // The control under the mouse disappears: the mouse is over its parent now.
    option.Hide();
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "panel");

    user.Hover(&page.Get<Label>("lblStep"));
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "");
    EXPECT_EQ(changes, 4);
}

TEST_F(FormTest, HintFollowsTheKeyboardFocusUntilTheMouseGoesElsewhere) {
    Form& page = Build("frmBaseSecurity");
    page.Show();
    auto& pw = page.Get<Edit>("txtPW");
    auto& name = page.Get<Edit>("txtName");
    auto& next = page.Get<Button>("btnNext");
    pw.SetHint("pw");
    name.SetHint("name");
    next.SetHint("next");

    user.Hover(&next);
    App().ProcessMessages();
    ASSERT_EQ(App().Hint(), "next");

    // The page opened on the password field (the program's focus): the mouse still leads.
    ASSERT_TRUE(pw.Focused());
    ASSERT_TRUE(user.PressTab(page));
    ASSERT_TRUE(name.Focused());
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "name") << "Tab";
    ASSERT_TRUE(user.PressAccelerator(page, 'W'));
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "pw") << "an accelerator";

    // The mouse resting where it was keeps the keyboard's hint; a move to another
    // control takes it back, as does a move back to the first one.
    user.Hover(&next);
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "pw");
    user.Hover(&name);
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "name");
    user.Hover(&next);
    App().ProcessMessages();
    EXPECT_EQ(App().Hint(), "next");
}

TEST_F(FormTest, HintParts) {
    struct {
        const char* hint;
        const char* longPart;
    } cases[] = {{"", ""}, {"whole", "whole"}, {"a|b", "b"}, {"a|b|c", "b|c"}, {"|b", "b"}, {"a|", ""}};
    for (auto& c : cases) EXPECT_EQ(LongHint(c.hint), c.longPart) << c.hint;
}

// The prompt's OK refuses text with a blank the first time, as a checking handler would.
struct PromptFixture {
    explicit PromptFixture(Form& form) : dialog(form) {
        dialog.Get<Button>("btnOK").OnClick = [this] {
            if (dialog.Get<Edit>("txtPW").Text().find(' ') != std::string::npos) {
                ++refusals;
                dialog.SetModalResult(ModalResult::None);
            }
        };
    }
    Form& dialog;
    int refusals = 0;
};

TEST_F(FormTest, ModalFormRunsUntilItsResultIsSetByTheScriptedUser) {
    auto dialog = MakeForm<Form>("frmLogin");
    ASSERT_TRUE(BuildForm(*dialog, "frmLogin"));
    PromptFixture prompt(*dialog);
    auto& pw = dialog->Get<Edit>("txtPW");
    std::vector<std::string> typed = {"bad one", "secret"};
    std::size_t turn = 0;
    user.OnModalShown = [&](Form& shown) {
        EXPECT_EQ(&shown, dialog.get());
        user.TypeText(pw, typed[turn++]);
        user.PressEnter(shown);
    };
    // After a refusal the user types again while the loop waits.
    user.OnIdle = [&] {
        if (turn >= typed.size()) return false;
        user.TypeText(pw, typed[turn++]);
        return user.Click(dialog->Get<Button>("btnOK"));
    };

    EXPECT_EQ(dialog->ShowModal(), ModalResult::Ok);
    EXPECT_EQ(prompt.refusals, 1);
    EXPECT_EQ(pw.Text(), "secret");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(App().Terminated());
    EXPECT_EQ(user.Stalls(), 0);
}

TEST_F(FormTest, ModalFormBlocksOtherFormsAndClosesAsCancel) {
    Form& page = Build("frmSetting");
    page.Show();
    auto dialog = MakeForm<Form>("frmLogin");
    ASSERT_TRUE(BuildForm(*dialog, "frmLogin"));
    bool pageTookClick = true;
    user.OnModalShown = [&](Form& shown) {
        pageTookClick = user.Click(page.Get<Button>("btnCancel"));
        user.RequestClose(shown);  // the close box
    };
    EXPECT_EQ(dialog->ShowModal(), ModalResult::Cancel);
    EXPECT_FALSE(pageTookClick);
    EXPECT_TRUE(user.Click(page.Get<Button>("btnCancel"))) << "input returns after the modal loop";
}

TEST_F(FormTest, ModalLoopWithNobodyToActEndsTheProgram) {
    auto dialog = MakeForm<Form>("frmLogin");
    ASSERT_TRUE(BuildForm(*dialog, "frmLogin"));
    EXPECT_EQ(dialog->ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(user.Stalls(), 1);
    EXPECT_TRUE(App().Terminated());
}

TEST_F(FormTest, MessageBoxesAreAnsweredByScriptAndRecorded) {
    Form& page = Build("frmStart");
    App().SetTitle("Title");
    user.QueueAnswer(ModalResult::Yes);
    EXPECT_EQ(App().MessageBox("Quit?", "Title", MsgIcon::Warning, MsgButtons::YesNo, &page), ModalResult::Yes);
    user.OnMessageBox = [](const MessageBoxRecord& box) {
        return box.Text == "Again?" ? ModalResult::No : ModalResult::Ok;
    };
    EXPECT_EQ(App().MessageBox("Again?", "Title", MsgIcon::Warning, MsgButtons::YesNo), ModalResult::No);
    user.OnMessageBox = nullptr;
    // Nobody scripted these: answered as Escape would.
    EXPECT_EQ(App().MessageBox("Sure?", "Title", MsgIcon::Question, MsgButtons::YesNo), ModalResult::No);
    App().ShowException("'abc' は整数ではありません");

    const auto& boxes = user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Text, "Quit?");
    EXPECT_EQ(boxes[0].Caption, "Title");
    EXPECT_EQ(boxes[0].Icon, MsgIcon::Warning);
    EXPECT_EQ(boxes[0].Buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].Answer, ModalResult::Yes);
    EXPECT_EQ(boxes[0].Owner, "frmStart");
    EXPECT_TRUE(boxes[0].Scripted);
    EXPECT_TRUE(boxes[1].Scripted);
    EXPECT_FALSE(boxes[2].Scripted);
    EXPECT_EQ(boxes[3].Caption, "Title");
    EXPECT_EQ(boxes[3].Icon, MsgIcon::Error);
    EXPECT_EQ(boxes[3].Answer, ModalResult::Ok);
}

TEST_F(FormTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
    Form& page = Build("frmBaseSecurity");
    page.Show();
    std::vector<std::string> clicked;
    for (const char* name : {"btnPrev", "btnNext", "btnCancel"})
        page.Get<Button>(name).OnClick = [&clicked, name] { clicked.push_back(name); };

    EXPECT_TRUE(page.Get<Edit>("txtPW").Focused()) << "the security panel is first in tab order";
    EXPECT_TRUE(user.PressEnter(page));
    EXPECT_TRUE(user.PressEscape(page));
    page.Get<Button>("btnPrev").SetFocus();
    EXPECT_TRUE(user.PressEnter(page)) << "Enter on a focused button presses that one";
    page.Get<Button>("btnNext").SetEnabled(false);
    page.Get<Edit>("txtPW").SetFocus();
    EXPECT_FALSE(user.PressEnter(page));
    EXPECT_EQ(clicked, (std::vector<std::string>{"btnNext", "btnCancel", "btnPrev"}));

    Form& end = Build("frmEnd");
    end.Show();
    EXPECT_FALSE(user.PressEscape(end)) << "the end page has no cancel button";
}

// Without a tab order from the layout, Tab follows the screen (top to bottom, then left
// to right) whatever order the controls were made in, and a container's controls come
// where the container stands. A tab order the layout gives is that place among the
// siblings that take or hold focusable controls; equal ones keep the layout's order, and
// one beyond the last comes last.
TEST_F(FormTest, TabOrderFollowsTheScreenUnlessTheLayoutGivesOne) {
    auto& form = App().CreateForm<Form>("f");
    std::string error;
    ASSERT_TRUE(BuildFormFromText(form,
                                  "object f: Form\n"
                                  "  object btnBottom: Button\n    Left = 200\n    Top = 100\n  end\n"
                                  "  object txtLow: Edit\n    Left = 10\n    Top = 50\n  end\n"
                                  "  object txtRight: Edit\n    Left = 100\n    Top = 10\n  end\n"
                                  "  object txtLeft: Edit\n    Left = 10\n    Top = 10\n  end\n"
                                  "  object lblTop: Label\n    Left = 0\n    Top = 0\n  end\n"
                                  "  object pnlBox: Panel\n    Left = 0\n    Top = 70\n"
                                  "    object chkLower: CheckBox\n      Top = 20\n    end\n"
                                  "    object chkUpper: CheckBox\n      Top = 0\n    end\n"
                                  "  end\n"
                                  "  object txtLast: Edit\n    Top = 0\n    TabOrder = 99\n  end\n"
                                  "  object txtFirst: Edit\n    Top = 300\n    TabOrder = 0\n  end\n"
                                  "  object txtAlsoFirst: Edit\n    Top = 310\n    TabOrder = 0\n  end\n"
                                  "  object txtThird: Edit\n    Top = 320\n    TabOrder = 2\n  end\n"
                                  "end\n",
                                  &error))
        << error;
    std::vector<std::string> order;
    for (Control* c : form.TabOrderList(true)) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"txtFirst", "txtAlsoFirst", "txtThird", "txtLeft", "txtRight", "txtLow",
                                               "chkUpper", "chkLower", "btnBottom", "txtLast"}));
}

TEST_F(FormTest, TypingStopsAtTheMaximumLengthInCharacters) {
    Form& page = Build("frmBaseSecurity");
    page.Show();
    auto& name = page.Get<Edit>("txtName");
    int changes = 0;
    name.OnChange = [&] { ++changes; };
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "あ";
    ASSERT_TRUE(user.TypeText(name, wide));
    EXPECT_EQ(CharCount(name.Text()), 32u);
    EXPECT_EQ(name.Text().size(), 32u * 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(page.Get<Edit>("txtPW").DisplayText(), "");
    user.TypeText(page.Get<Edit>("txtPW"), "abc");
    EXPECT_EQ(page.Get<Edit>("txtPW").DisplayText(), "***");
}

TEST_F(FormTest, CloseRequestCanBeRefused) {
    Form& host = Build("frmInstParent");  // the main form
    Form& page = Build("frmStart");
    page.Show();
    int asked = 0;
    page.OnCloseQuery = [&](bool& canClose) {
        ++asked;
        canClose = false;
    };
    EXPECT_TRUE(user.RequestClose(page));
    EXPECT_TRUE(page.Visible());

    page.OnCloseQuery = nullptr;
    page.OnClose = [](CloseAction& action) { action = CloseAction::None; };
    user.RequestClose(page);
    EXPECT_TRUE(page.Visible());
    EXPECT_EQ(asked, 1);

    page.OnClose = nullptr;
    user.RequestClose(page);
    EXPECT_FALSE(page.Visible()) << "closing hides by default";
    EXPECT_FALSE(App().Terminated());

    host.Close();
    EXPECT_TRUE(App().Terminated()) << "closing the main form ends the program";
}

// Every form is shown inside the work area, wherever it was put and however large it is:
// moved as little as it takes, and one too large for the area at the area's top left.
TEST_F(FormTest, ShownFormsStayInsideTheWorkArea) {
    struct PlaceCase {
        const char* layout;
        Rect workArea;
        int left, top;           // where the program put it (a centred form: ignored)
        int wantLeft, wantTop;   // -1: against the far edge of the area
    };
    const PlaceCase cases[] = {
        {"frmStart", {0, 0, 1024, 768}, 100, 50, 100, 50},     // inside: left alone
        {"frmStart", {0, 30, 1024, 738}, -40, 10, 0, 30},      // off the top left, under a panel
        {"frmStart", {0, 0, 1024, 768}, 900, 700, -1, -1},     // off the bottom right
        {"frmStart", {0, 0, 600, 400}, 20, 20, 0, 0},          // larger than the area
        {"frmSplash", {0, 0, 300, 600}, 0, 0, 0, -2},          // centred, but wider than the area
        {"frmLogin", {100, 0, 924, 768}, 0, 0, -2, -2},        // centred in the area, not the screen
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.layout + (" in " + std::to_string(c.workArea.Width) + "x" + std::to_string(c.workArea.Height)));
        user.SetWorkArea(c.workArea);
        Form& form = Build(c.layout);
        form.SetLeft(c.left);
        form.SetTop(c.top);
        form.Show();
        const Rect r = form.Bounds();
        const auto expected = [](int want, int start, int room, int size) {
            if (want == -1) return start + room - size;
            if (want == -2) return start + (room - size) / 2;
            return want;
        };
        EXPECT_EQ(r.Left, expected(c.wantLeft, c.workArea.Left, c.workArea.Width, r.Width));
        EXPECT_EQ(r.Top, expected(c.wantTop, c.workArea.Top, c.workArea.Height, r.Height));
        App().DestroyForm(form);
    }
}

TEST_F(FormTest, OwnerIsForgottenWithTheOwner) {
    Form& page = Build("frmStart");
    Form& busy = Build("frmSplash");
    busy.SetOwner(&page);
    EXPECT_EQ(busy.Owner(), &page);
    busy.SetOwner(&busy);
    EXPECT_EQ(busy.Owner(), nullptr) << "a form is never its own owner";
    busy.SetOwner(&page);
    App().DestroyForm(page);
    EXPECT_EQ(busy.Owner(), nullptr);
}

TEST_F(FormTest, RunLoopServesPostedInputUntilTerminated) {
    Form& page = Build("frmSetting");
    page.Show();
    auto& list = page.Get<ListBox>("lstSetting");
    page.Get<Button>("btnNext").OnClick = [&] {
        list.AddItem("step");
        list.Repaint();
        App().ProcessMessages();  // a wait inside the handler lets the user act
        list.AddItem("after wait");
    };
    page.Get<Button>("btnCancel").OnClick = [] { App().Terminate(); };
    user.OnPump = [&] {
        user.OnPump = nullptr;
        user.Post([&] { user.Click(page.Get<Button>("btnCancel")); });
    };
    user.Post([&] { user.Click(page.Get<Button>("btnNext")); });

    App().Run();

    EXPECT_TRUE(App().Terminated());
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"step", "after wait"}));
    ASSERT_EQ(user.Repaints().size(), 1u);
    EXPECT_EQ(user.Repaints()[0].Form, "frmSetting");
    EXPECT_EQ(user.Repaints()[0].Control, "lstSetting");
    EXPECT_EQ(user.Stalls(), 0);
}

// A handler's exception is shown in the error box by the loop that dispatched it, and
// the loop goes on: in the main loop, in a wait inside a handler, and when it was stopped
// at a toolkit callback's edge and carried to the loop.
TEST_F(FormTest, HandlerExceptionIsShownAndTheLoopGoesOn) {
    Form& page = Build("frmSetting");
    page.Show();
    App().SetTitle("Title");
    std::vector<std::string> done;
    page.Get<Button>("btnNext").OnClick = [] { throw std::runtime_error("broken"); };
    page.Get<Button>("btnPrev").OnClick = [&] {
        user.Post([&] { user.Click(page.Get<Button>("btnNext")); });
        user.Post([&] { user.Click(page.Get<Button>("btnCancel")); });
        App().ProcessMessages();  // the wait shows the exception and goes on to Cancel
        done.push_back("after wait");
    };
    page.Get<Button>("btnCancel").OnClick = [] { App().Terminate(); };

    user.Post([&] { user.Click(page.Get<Button>("btnNext")); });
    user.Post([&] {
        // What a native front-end's callback does: the exception stops at its edge, and
        // the callback's caller (the toolkit) carries on.
        CallFromToolkit([] { throw std::logic_error("in a callback"); });
        done.push_back("toolkit carried on");
    });
    user.Post([&] {
        // Not a std::exception.
        CallFromToolkit([] { throw 42; });
    });
    user.Post([&] { user.Click(page.Get<Button>("btnPrev")); });
    App().Run();

    EXPECT_EQ(user.Stalls(), 0);  // ended by Cancel, not by running out of input
    EXPECT_EQ(done, (std::vector<std::string>{"toolkit carried on", "after wait"}));
    std::vector<std::string> shown;
    for (const MessageBoxRecord& box : user.MessageBoxes()) {
        shown.push_back(box.Text);
        EXPECT_EQ(box.Icon, MsgIcon::Error);
        EXPECT_EQ(box.Buttons, MsgButtons::Ok);
        EXPECT_EQ(box.Caption, "Title");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"broken", "in a callback", "unknown exception", "broken"}));
}

// A program that must not stop for a box (an unattended run) takes the reasons instead,
// each on one line; the loop still goes on.
TEST_F(FormTest, OnExceptionTakesTheOneLineReasonInsteadOfTheBox) {
    Form& page = Build("frmStart");
    page.Show();
    std::vector<std::string> reasons;
    App().OnException = [&](const std::string& reason) { reasons.push_back(reason); };
    page.Get<Button>("btnNext").OnClick = [] { throw std::runtime_error("first line\r\nsecond line"); };
    user.Post([&] { user.Click(page.Get<Button>("btnNext")); });
    user.Post([] { App().Terminate(); });
    App().Run();
    EXPECT_TRUE(user.MessageBoxes().empty());
    EXPECT_EQ(reasons, (std::vector<std::string>{"first line  second line"}));
}

TEST_F(FormTest, AcceleratorsAndEnterActPerKind) {
    auto& form = App().CreateForm<Form>("f");
    std::string error;
    ASSERT_TRUE(BuildFormFromText(form,
                                  "object f: Form\n"
                                  "  object lblName: Label\n    Caption = '&Name'\n    FocusControl = txtName\n  end\n"
                                  "  object lblPlain: Label\n    Caption = '&Plain'\n    ShowAccelChar = False\n  end\n"
                                  "  object txtName: Edit\n    Text = '&Edit'\n  end\n"
                                  "  object btnGo: Button\n    Caption = '&Go'\n    Default = True\n  end\n"
                                  "  object btnOther: Button\n    Caption = '&Other'\n  end\n"
                                  "  object chkOn: CheckBox\n    Caption = '&Check'\n  end\n"
                                  "  object optA: RadioButton\n    Caption = '&A'\n  end\n"
                                  "  object optB: RadioButton\n    Caption = '&B'\n    Checked = True\n  end\n"
                                  "end\n",
                                  &error))
        << error;
    form.Show();
    std::vector<std::string> clicks;
    for (const char* name : {"btnGo", "btnOther", "chkOn", "optA", "optB"})
        form.FindDescendant(name)->OnClick = [&clicks, name] { clicks.push_back(name); };
    auto& check = form.Get<CheckBox>("chkOn");
    auto& name = form.Get<Edit>("txtName");

    struct Case {
        char key;
        bool acts;
        const char* focused;  // the focused control afterwards
    } cases[] = {
        {'n', true, "txtName"},   // a label focuses its focus control
        {'P', false, "txtName"},  // its "&" shown as it stands: no accelerator
        {'E', false, "txtName"},  // edits have none
        {'G', true, "btnGo"},     {'C', true, "chkOn"}, {'A', true, "optA"},
        {'B', true, "optB"},      {'X', false, "optB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user.PressAccelerator(form, c.key), c.acts) << c.key;
        EXPECT_EQ(form.ActiveControl()->Name(), c.focused) << c.key;
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"btnGo", "chkOn", "optA", "optB"}));
    EXPECT_TRUE(check.Checked());

    // Enter clicks a focused button, else the default one; a focused check box is not
    // toggled by it.
    clicks.clear();
    form.Get<Button>("btnOther").SetFocus();
    EXPECT_TRUE(user.PressEnter(form));
    check.SetFocus();
    EXPECT_TRUE(user.PressEnter(form));
    EXPECT_EQ(clicks, (std::vector<std::string>{"btnOther", "btnGo"}));
    EXPECT_TRUE(check.Checked());

    // A label whose focus control goes forgets it.
    name.Parent()->Remove(name);
    EXPECT_EQ(form.Get<Label>("lblName").FocusControl(), nullptr);
    EXPECT_FALSE(user.PressAccelerator(form, 'N'));
}

}  // namespace
