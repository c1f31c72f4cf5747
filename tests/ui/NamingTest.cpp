// The label a screen reader names a field, a list or a group of options by, on the
// pages' own layouts with the texts their code gives the labels.
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

using uitest::HeadlessTest;
using namespace ui;

class NamingTest : public HeadlessTest {
protected:
    // A page as its code leaves it: the explanation and the step text have their words.
    Form& Page(const char* layout) {
        Form& page = Build(layout);
        if (auto* notice = page.Find<Label>("lblNotice2")) notice->SetCaption("explanation");
        if (auto* step = page.Find<Label>("lblStep")) step->SetCaption("STEP");
        page.Show();
        return page;
    }
    static std::string NameOf(Label* label) { return label ? label->Name() : "(none)"; }
};

struct Case {
    const char* layout;
    const char* input;
    const char* label;
};

// Every input of every page with what names it: the label tied to it by its focus control
// (wherever it stands), else the explanation before it.
TEST_F(NamingTest, EachInputOfThePagesIsNamedByItsLabel) {
    const std::vector<Case> cases{
        {"frmBaseSecurity", "txtPW", "lblPW"},
        {"frmBaseSecurity", "txtName", "lblName"},
        {"frmATMSelect", "cmbSelect", "lblSelect"},
        {"frmATMSelect", "txtName", "lblName"},
        {"frmATMSelect", "txtVCINum", "lblVCINum"},
        {"frmATMSelect", "txtVPINum", "lblVPINum"},
        {"frmLogin", "txtPW", "lblPW"},
        {"frmSetting", "mmConfirm", "lblNotice2"},  // its panel holds nothing else
    };
    for (const Case& c : cases) {
        Form& page = Page(c.layout);
        auto* input = page.Find<Control>(c.input);
        ASSERT_NE(input, nullptr) << c.layout << " " << c.input;
        EXPECT_TRUE(NamedByLabel(*input)) << c.layout << " " << c.input;
        EXPECT_EQ(NameOf(NamingLabel(*input)), c.label) << c.layout << " " << c.input;
        App().Reset();
        user.Install();
    }
}

// While the registration runs, its page hides the explanation and shows the progress:
// the list and the bar are named by the nearest label still shown before them, the step
// text, never by the hidden explanation right before them in the form.
TEST_F(NamingTest, HiddenLabelsNameNothing) {
    Form& page = Page("frmSetting");
    page.Get<Label>("lblNotice2").SetVisible(false);
    page.Get<Panel>("pnlConfirm").SetVisible(false);
    page.Get<Panel>("pnlSetting").SetVisible(true);
    EXPECT_EQ(NameOf(NamingLabel(page.Get<ListBox>("lstSetting"))), "lblStep");
    EXPECT_EQ(NameOf(NamingLabel(page.Get<ProgressBar>("pbarSetting"))), "lblStep");
    // The summary, hidden now, is still the explanation's once that shows again.
    page.Get<Label>("lblNotice2").SetVisible(true);
    EXPECT_EQ(NameOf(NamingLabel(page.Get<Memo>("mmConfirm"))), "lblNotice2");
}

// A group of options is captioned by the label right before its panel, when that label
// has a text; an empty one, or one that is not the panel's sibling, captions nothing.
TEST_F(NamingTest, OptionGroupsTakeTheLabelRightBeforeThem) {
    Form& adsl = Page("frmATMSelect");
    EXPECT_EQ(NameOf(LabelRightBefore(adsl.Get<Panel>("pnlSysMode"))), "lblSysMode");
    EXPECT_EQ(NameOf(LabelRightBefore(adsl.Get<Panel>("pnlCapsule"))), "lblCapsule");
    App().Reset();
    user.Install();

    Form& mode = Page("frmModeSelect");
    auto& modemNo = mode.Get<Label>("lblModemNo");
    auto& choices = mode.Get<Panel>("pnlModemNo");
    EXPECT_EQ(LabelRightBefore(choices), nullptr);  // the page has not given it its words yet
    modemNo.SetCaption("external modem");
    EXPECT_EQ(NameOf(LabelRightBefore(choices)), "lblModemNo");
    // The whole panel of the first group comes after the page's buttons: no caption.
    EXPECT_EQ(LabelRightBefore(mode.Get<Panel>("pnlModeADSL")), nullptr);
    EXPECT_FALSE(NamedByLabel(choices));
    EXPECT_FALSE(NamedByLabel(mode.Get<RadioButton>("optModemYes")));
}

// A label's focus control names its input wherever the label stands; a control outside
// any form has no name.
TEST_F(NamingTest, TheFocusControlTieWinsOverThePlace) {
    Form& page = Page("frmBaseSecurity");
    auto& name = page.Get<Edit>("txtName");
    // Right before the name's field stands its own label; tie the password's label to it
    // instead, and that one names it.
    page.Get<Label>("lblPW").SetFocusControl(&name);
    EXPECT_EQ(NameOf(NamingLabel(name)), "lblPW");
    page.Get<Label>("lblPW").SetFocusControl(nullptr);
    page.Get<Label>("lblName").SetFocusControl(nullptr);
    EXPECT_EQ(NameOf(NamingLabel(name)), "lblName");  // by its place now

    Edit loose("txtLoose");
    EXPECT_EQ(NamingLabel(loose), nullptr);
    EXPECT_EQ(LabelRightBefore(loose), nullptr);
}

}  // namespace
