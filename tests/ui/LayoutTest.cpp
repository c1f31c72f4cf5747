/*
 * Checks the layouts compiled into the program and the builder that turns layout text into
 * controls. Tests about real pages build one by name and compare its controls, their order, fonts
 * and references with literal values. Tests about the text format hand a few lines to
 * BuildFormFromText with a fresh Form, then look at the controls it made or at the error message.
 * Several tests run over tables whose rows pair a kind or a piece of text with the outcome it must
 * have.
 */
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

using uitest::HeadlessTest;
using namespace ui;

// Lists direct children only, in the order Children() gives them. Comparing the whole vector
// therefore checks order and count too, and a nested control shows up only when its own parent is
// asked.
std::vector<std::string> ChildNames(const Control& c) {
    std::vector<std::string> names;
    for (auto& child : c.Children()) names.push_back(child->Name());
    return names;
}

class LayoutTest : public HeadlessTest {};

// The list is checked one way: the eleven names must be in it, and further layouts are allowed.
// Those are built below as well, so a new layout is covered without touching this test.
TEST_F(LayoutTest, EveryCompiledInLayoutBuilds) {
    std::vector<std::string> names = LayoutNames();
    for (const char* expected : {"PageFrame", "frmStart", "frmBaseSecurity", "frmLineSelect", "frmModeSelect",
                                 "frmATMSelect", "frmSetting", "frmEnd", "frmSplash", "frmLogin", "frmInstParent"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // A layout that fails does not stop the loop, because EXPECT_TRUE carries on, so one run
    // reports every broken layout with its own error.
    for (const std::string& name : names) {
        Form form(name);
        std::string error;
        EXPECT_TRUE(BuildForm(form, name, &error)) << error;
    }
}

TEST_F(LayoutTest, StartPageIsTheFrameWithoutBackButton) {
    Form& page = Build("frmStart");

    // The extra parentheses are needed: the preprocessor would otherwise split the braces at the
    // comma and pass the macro too many arguments.
    EXPECT_EQ(page.ClientSize(), (Size{632, 423}));
    EXPECT_EQ(page.GetBorderStyle(), BorderStyle::Single);
    EXPECT_EQ(page.BorderIcons(), 0u);
    EXPECT_EQ(page.GetFont().Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(page.GetFont().Height, 12);
    EXPECT_EQ(page.GetFont().CharSet, Charset::ShiftJis);

    EXPECT_EQ(ChildNames(page), (std::vector<std::string>{"pnlHeader", "pnlPanel", "bvlHint", "lblHintMessage"}));
    auto& header = page.Get<Panel>("pnlHeader");
    EXPECT_EQ(ChildNames(header), (std::vector<std::string>{"imgIcon1", "lblNotice1", "imgLogo"}));
    EXPECT_EQ(header.GetColor(), ColorWhite);
    EXPECT_EQ(header.BevelOuter(), BevelCut::None);
    auto& panel = page.Get<Panel>("pnlPanel");
    // The list is exact, so a back button left over from the frame would fail here as an extra
    // entry.
    EXPECT_EQ(ChildNames(panel),
              (std::vector<std::string>{"imgImage", "lblStep", "lblNotice2", "btnNext", "btnCancel"}));
    EXPECT_EQ(panel.Bounds(), (Rect{3, 60, 625, 309}));
    EXPECT_EQ(panel.GetColor(), Rgb(255, 255, 250));
    EXPECT_EQ(panel.BevelOuter(), BevelCut::Lowered);
    EXPECT_EQ(panel.BevelWidth(), 2);

    // A page's change to an inherited control, and the header's own font on top of the
    // form's.
    EXPECT_EQ(page.Get<Label>("lblNotice2").Bounds(), (Rect{188, 12, 417, 221}));
    auto& headline = page.Get<Label>("lblNotice1");
    EXPECT_TRUE(headline.GetFont().Bold);
    EXPECT_EQ(headline.GetFont().TextColor, ColorBlack);
    EXPECT_EQ(headline.GetFont().Name, "ＭＳ Ｐゴシック");
    EXPECT_FALSE(headline.ShowAccelChar());
    // Bold was set on the headline alone; this label shows that it did not spread to the other
    // labels of the page.
    EXPECT_FALSE(page.Get<Label>("lblStep").GetFont().Bold);

    auto& next = page.Get<Button>("btnNext");
    // The ampersand that marks N as the access key stays in the stored caption; it is not stripped
    // when the layout is read.
    EXPECT_EQ(next.Caption(), "次へ(&N) >");
    // Addresses are compared, so the form must point at this very button and not merely at one
    // with the same caption.
    EXPECT_EQ(page.DefaultButton(), &next);
    EXPECT_EQ(page.CancelButton(), &page.Get<Button>("btnCancel"));
    EXPECT_EQ(page.Get<Image>("imgImage").Picture(), "BG00");
}

TEST_F(LayoutTest, ReferencesAndSettingsOfThePasswordPrompt) {
    Form& dialog = Build("frmLogin");
    auto& box = dialog.Get<GroupBox>("boxLogin");
    auto& pw = dialog.Get<Edit>("txtPW");
    EXPECT_EQ(pw.Parent(), &box);
    // The layout can only give a name here; by the end of the build it has become a pointer to the
    // control itself.
    EXPECT_EQ(dialog.Get<Label>("lblPW").FocusControl(), &pw);
    EXPECT_EQ(pw.MaxLength(), 64);
    EXPECT_EQ(pw.PasswordChar(), U'*');
    EXPECT_EQ(pw.GetImeMode(), ImeMode::Closed);
    EXPECT_EQ(pw.GetFont().Name, "ＭＳ ゴシック");
    EXPECT_EQ(dialog.Get<Button>("btnOK").GetModalResult(), ModalResult::Ok);
    // The whole set is compared, so any further border icon beside the system menu would fail.
    EXPECT_EQ(dialog.BorderIcons(), unsigned(IconSystemMenu));
    // The note of a refused password: hidden at first, beside the buttons, not under them
    // and not out of the dialog.
    auto& note = dialog.Get<Label>("lblRefused");
    EXPECT_FALSE(note.Visible());
    EXPECT_TRUE(note.WordWrap());
    const Rect n = note.Bounds(), ok = dialog.Get<Button>("btnOK").Bounds();
    // Touching edges are allowed in these three checks: the note may end exactly where the button,
    // or the client area, begins or ends.
    EXPECT_LE(n.Left + n.Width, ok.Left);
    EXPECT_GE(n.Top, box.Bounds().Top + box.Bounds().Height);
    EXPECT_LE(n.Top + n.Height, dialog.ClientSize().Height);

    // Centred on the 1024 x 768 screen by its outer size when shown.
    dialog.Show();
    Rect r = dialog.Bounds();
    // Integer division rounds the half pixel away: an outer width of 355 would give 669 / 2 = 334.
    EXPECT_EQ(r.Left, (1024 - r.Width) / 2);
    EXPECT_EQ(r.Top, (768 - r.Height) / 2);
    EXPECT_GT(r.Width, 349);
    EXPECT_TRUE(pw.Focused());  // first in tab order
}

TEST_F(LayoutTest, TextValuesAndContinuations) {
    Form form("f");
    std::string error;
    // The caption joins quoted text with #10, a line feed, and drops the comment after it. In the
    // hint the doubled quote stands for one quote, the slashes inside the quotes stay text, and
    // the trailing + continues the value on the next line. The only space at the join is the one
    // that opens ' and more'.
    ASSERT_TRUE(BuildFormFromText(form,
                                  "object f: Form\n"
                                  "  object lbl: Label\n"
                                  "    Caption = '基本設定'#10'STEP 1/7'  // a comment\n"
                                  "    Hint = 'it''s // not a comment' +\n"
                                  "      ' and more'\n"
                                  "  end\n"
                                  "end\n",
                                  &error))
        << error;
    auto& lbl = form.Get<Label>("lbl");
    EXPECT_EQ(lbl.Caption(), "基本設定\nSTEP 1/7");
    EXPECT_EQ(lbl.Hint(), "it's // not a comment and more");
}

TEST_F(LayoutTest, FaultyLayoutsNameTheLine) {
    struct Case {
        const char* text;
        const char* expected;  // part of the message
    } cases[] = {
        {"object f: Form\n  Bogus = 1\nend\n", "line 2"},
        {"object f: Form\n  object x: Slider\n  end\nend\n", "unknown kind 'Slider'"},
        {"object f: Form\n  object x: Label\n    MaxLength = 3\n  end\nend\n", "'MaxLength' not valid for Label"},
        {"object f: Form\n  object x: Label\n    Caption = 12\n  end\nend\n", "line 3"},
        {"object f: Form\n  object x: Label\n", "missing 'end'"},
        {"object f: Form\n  object x: Label\n    FocusControl = nothere\n  end\nend\n", "nothere"},
        {"inherited f: NoSuchBase\nend\n", "no base layout"},
        {"inherited f: PageFrame\n  delete btnGone\nend\n", "btnGone"},
        {"object f: Form\n  object x: Label\n  end\n  object x: Edit\n  end\nend\n", "duplicate name 'x'"},
        {"object f: Form\n  Visible = True\nend\n", "'Visible' not valid for Form"},
        {"object f: Form\n  object x: Label\n    ClientWidth = 3\n  end\nend\n", "'ClientWidth' not valid for Label"},
    };
    // Each text gets its own form and error string, so nothing a failed build left behind can
    // affect the next case.
    for (const Case& c : cases) {
        Form form("f");
        std::string error;
        EXPECT_FALSE(BuildFormFromText(form, c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// Records which Visit a control's Accept reaches.
class KindRecorder : public ControlVisitor {
public:
    // Stays empty if Accept reaches no Visit, which then fails the comparison with the kind's
    // name. A later Visit overwrites it, so use a new recorder for each control.
    std::string seen;
    void Visit(Form&) override { seen = "Form"; }
    void Visit(Panel&) override { seen = "Panel"; }
    void Visit(Bevel&) override { seen = "Bevel"; }
    void Visit(Label&) override { seen = "Label"; }
    void Visit(Button&) override { seen = "Button"; }
    void Visit(Edit&) override { seen = "Edit"; }
    void Visit(RadioButton&) override { seen = "RadioButton"; }
    void Visit(CheckBox&) override { seen = "CheckBox"; }
    void Visit(ComboBox&) override { seen = "ComboBox"; }
    void Visit(ListBox&) override { seen = "ListBox"; }
    void Visit(Memo&) override { seen = "Memo"; }
    void Visit(ProgressBar&) override { seen = "ProgressBar"; }
    void Visit(GroupBox&) override { seen = "GroupBox"; }
    void Visit(Image&) override { seen = "Image"; }
};

// One string serves three times: as the kind written in the layout, as the expected KindName, and
// as what the recorder must have seen.
TEST_F(LayoutTest, EachKindNameMakesThatKindWhichVisitorsSeeAsItself) {
    for (const char* kind : {"Panel", "Bevel", "Label", "Button", "Edit", "RadioButton", "CheckBox", "ComboBox",
                             "ListBox", "Memo", "ProgressBar", "GroupBox", "Image"}) {
        Form form("f");
        std::string error;
        // Has to be an ASSERT: the next lines dereference the result of FindDescendant, which is
        // only sure to find x after a successful build.
        ASSERT_TRUE(BuildFormFromText(form, std::string("object f: Form\n  object x: ") + kind + "\n  end\nend\n", &error))
            << error;
        Control& c = *form.FindDescendant("x");
        EXPECT_STREQ(KindName(c.GetKind()), kind);
        KindRecorder recorder;
        c.Accept(recorder);
        EXPECT_EQ(recorder.seen, kind);
    }
    // Form is the outer object of these texts and not one of the nested kinds in the loop, so its
    // Accept is tried separately.
    KindRecorder recorder;
    Form form("f");
    form.Accept(recorder);
    EXPECT_EQ(recorder.seen, "Form");
}

// Each kind takes its own properties and those of every control, and no other kind's.
TEST_F(LayoutTest, PropertiesAreTakenByTheKindsThatHaveThem) {
    // A row may expect refusal because the kind lacks the property or because the value does not
    // fit. Style shows both sides: Bevel takes Raised, while ComboBox has a Style too but refuses
    // that value.
    struct Case {
        const char* kind;
        const char* line;
        // The lambdas downcast with static_cast, which checks nothing, so the kind in a row must
        // be the type its lambda casts to.
        std::function<bool(Control&)> took;  // nullptr: the layout must be refused
    } cases[] = {
        {"Panel", "BevelWidth = 3", [](Control& c) { return static_cast<Panel&>(c).BevelWidth() == 3; }},
        {"Label", "BevelWidth = 3", nullptr},
        {"Bevel", "Style = Raised", [](Control& c) { return static_cast<Bevel&>(c).Style() == BevelCut::Raised; }},
        {"ComboBox", "Style = DropDownList",
         [](Control& c) { return static_cast<ComboBox&>(c).Style() == ComboStyle::DropDownList; }},
        {"ComboBox", "Style = Raised", nullptr},
        {"ProgressBar", "Position = 40", [](Control& c) { return static_cast<ProgressBar&>(c).Position() == 40; }},
        {"Edit", "Position = 40", nullptr},
        {"Edit", "ImeMode = Closed", [](Control& c) { return static_cast<Edit&>(c).GetImeMode() == ImeMode::Closed; }},
        {"ListBox", "ImeMode = Disabled",
         [](Control& c) { return static_cast<ListBox&>(c).GetImeMode() == ImeMode::Disabled; }},
        {"Memo", "ImeMode = Closed", nullptr},
        {"Memo", "ScrollBars = Vertical",
         [](Control& c) { return static_cast<Memo&>(c).GetScrollBars() == ScrollBars::Vertical; }},
        {"RadioButton", "Checked = True", [](Control& c) { return static_cast<RadioButton&>(c).Checked(); }},
        {"CheckBox", "Checked = True", [](Control& c) { return static_cast<CheckBox&>(c).Checked(); }},
        {"Button", "Checked = True", nullptr},
        {"Button", "ModalResult = Yes",
         [](Control& c) { return static_cast<Button&>(c).GetModalResult() == ModalResult::Yes; }},
        {"Label", "Layout = Center", [](Control& c) { return static_cast<Label&>(c).Layout() == TextLayout::Center; }},
        {"Image", "Stretch = True", [](Control& c) { return static_cast<Image&>(c).Stretch(); }},
        {"Edit", "PasswordChar = 'ab'", nullptr},
        // Common properties reach every kind through its base class.
        {"Image", "Font.Style = [Bold]", [](Control& c) { return c.GetFont().Bold; }},
        {"GroupBox", "Caption = 'x'", [](Control& c) { return c.Caption() == "x"; }},
        {"Memo", "Left = 7", [](Control& c) { return c.Left() == 7; }},
        {"Label", "Font.Height = 0", nullptr},
    };
    for (const Case& c : cases) {
        Form form("f");
        std::string error;
        // For the first row this gives an object x of kind Panel holding the single line
        // BevelWidth = 3.
        const std::string text =
            std::string("object f: Form\n  object x: ") + c.kind + "\n    " + c.line + "\n  end\nend\n";
        const bool built = BuildFormFromText(form, text, &error);
        // Fails in both directions: when a valid property is refused, and when one with no lambda,
        // such as BevelWidth on a Label, is accepted.
        EXPECT_EQ(built, c.took != nullptr) << c.kind << ": " << c.line << " " << error;
        // Both conditions matter. If a layout that should be refused is built after all, took is
        // empty, and calling an empty std::function throws.
        if (built && c.took) {
            EXPECT_TRUE(c.took(*form.FindDescendant("x"))) << c.kind << ": " << c.line;
        }
    }
}

}  // namespace
