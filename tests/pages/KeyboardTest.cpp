// Every page and the password prompt as a person meets them who uses the keyboard only:
// where the focus is when a page shows and what Enter presses there, where Tab and
// Shift+Tab go, how a group of options is entered, moved in and left, and that a field
// selects its text when the keyboard or the program puts the focus into it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PageFixture.h"
#include "pages/Atmselect.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Lineselect.h"
#include "pages/Login.h"
#include "pages/Modeselect.h"
#include "pages/Setting.h"
#include "pages/Start.h"

namespace {

using Names = std::vector<std::string>;

std::string NameOf(const ui::Control* c) { return c ? c->Name() : "(nothing)"; }

// The form and every control on it.
std::vector<ui::Control*> AllControls(ui::Form& form) {
    std::vector<ui::Control*> all{&form};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (auto& child : all[i]->Children()) all.push_back(child.get());
    return all;
}

class Keyboard : public PageFixture {
protected:
    void TearDown() override {
        login_.reset();
        PageFixture::TearDown();
    }

    // A new run with the page shown as the wizard shows it.
    ui::Form& Page(const std::string& name);
    std::string Focus(const ui::Form& page) const { return NameOf(page.ActiveControl()); }

    // The security page laid out for a probe's outcome, as its first showing does.
    ui::Form& Security(int32_t state) {
        TfrmBaseSecurity& page = EnsurePage(frmBaseSecurity);
        ProbePending = 0;
        WizardState.SecurityState = state;
        page.ShowSecurityState();
        page.Show();
        return page;
    }
    ui::Form& Mode(int32_t line, int32_t modemType, int32_t adslIncluded) {
        WizardState.LineType = line;
        WizardState.ModemType = modemType;
        WizardState.AdslIncluded = adslIncluded;
        return Open(frmModeSelect);
    }

private:
    std::unique_ptr<TfrmLogin> login_;
};

// The pages by the name the tables below use, each as it is first shown.
ui::Form& Keyboard::Page(const std::string& name) {
    login_.reset();
    Restart();
    // No profile file: the parameter page offers only the other-provider entry.
    CopyText(WizardState.IniPath, (TempDir() / "VARNOX.INI").string().c_str());
    const std::pair<const char*, std::function<ui::Form&()>> pages[] = {
        {"start", [&]() -> ui::Form& { return Open(frmStart); }},
        {"security, no password", [&]() -> ui::Form& { return Security(SecurityNoPassword); }},
        {"security, password set", [&]() -> ui::Form& { return Security(SecurityPasswordSet); }},
        {"security, base not found", [&]() -> ui::Form& { return Security(-1); }},
        {"line, FTTH stored",
         [&]() -> ui::Form& {
             WizardState.LineType = 2;
             return Open(frmLineSelect);
         }},
        {"line, none stored",
         [&]() -> ui::Form& {
             WizardState.LineType = 9;
             return Open(frmLineSelect);
         }},
        {"mode, ADSL, internal modem", [&]() -> ui::Form& { return Mode(0, 2, 1); }},
        {"mode, ADSL, external modem", [&]() -> ui::Form& { return Mode(0, 2, 0); }},
        {"mode, ADSL, no internal modem", [&]() -> ui::Form& { return Mode(0, 0, 0); }},
        {"mode, CATV", [&]() -> ui::Form& { return Mode(1, 2, 1); }},
        {"mode, FTTH", [&]() -> ui::Form& { return Mode(2, 2, 1); }},
        {"parameters", [&]() -> ui::Form& { return Open(frmATMSelect); }},
        {"confirmation", [&]() -> ui::Form& { return Open(frmSetting); }},
        {"end", [&]() -> ui::Form& { return Open(frmEnd); }},
        {"password prompt",
         [&]() -> ui::Form& {
             login_ = ui::MakeForm<TfrmLogin>();
             login_->Show();
             return *login_;
         }},
    };
    for (auto& [pageName, open] : pages)
        if (name == pageName) return open();
    ADD_FAILURE() << "no page " << name;
    return Open(frmStart);
}

// Where the focus is when each page shows, and the tab stops from there on, round to it.
struct TabCase {
    const char* page;
    Names stops;  // the first one has the focus when the page shows
};
const TabCase Tabs[] = {
    {"start", {"btnNext", "btnCancel"}},
    {"security, no password", {"txtPW", "txtName", "btnPrev", "btnNext", "btnCancel"}},
    {"security, password set", {"btnNext", "btnCancel", "btnPrev"}},
    {"security, base not found", {"btnNext", "btnCancel", "btnPrev"}},
    {"line, FTTH stored", {"optLineFTTH", "btnPrev", "btnNext", "btnCancel"}},
    {"line, none stored", {"optLineADSL", "btnPrev", "btnNext", "btnCancel"}},
    {"mode, ADSL, internal modem", {"optModemYes", "chkUseDialup", "btnPrev", "btnNext", "btnCancel"}},
    {"mode, ADSL, external modem",
     {"optModemNo", "optADSLPPPoE", "btnADSLAirHub", "chkUseDialup", "btnPrev", "btnNext", "btnCancel"}},
    {"mode, ADSL, no internal modem",
     {"optModemNo", "optADSLPPPoE", "btnADSLAirHub", "chkUseDialup", "btnPrev", "btnNext", "btnCancel"}},
    {"mode, CATV", {"optOtherLocal", "chkUseDialup", "btnPrev", "btnNext", "btnCancel"}},
    {"mode, FTTH", {"optOtherPPPoE", "chkUseDialup", "btnPrev", "btnNext", "btnCancel"}},
    {"parameters",
     {"cmbSelect", "txtName", "optPPPoE", "optLLC", "txtVCINum", "txtVPINum", "btnPrev", "btnNext", "btnCancel"}},
    {"confirmation", {"btnNext", "btnCancel", "mmConfirm", "btnPrev"}},
    {"end", {"btnNext"}},
    {"password prompt", {"txtPW", "btnOK", "btnCancel"}},
};

TEST_F(Keyboard, TabAndShiftTabGoTopToBottomWithTheFramesButtonsLast) {
    for (const TabCase& c : Tabs) {
        SCOPED_TRACE(c.page);
        ui::Form& page = Page(c.page);
        EXPECT_EQ(Focus(page), c.stops.front());
        Names forward, backward;
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            ASSERT_TRUE(front.PressTab(page));
            forward.push_back(Focus(page));
        }
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            ASSERT_TRUE(front.PressTab(page, false));
            backward.push_back(Focus(page));
        }
        Names wantForward(c.stops.begin() + 1, c.stops.end());
        wantForward.push_back(c.stops.front());
        EXPECT_EQ(forward, wantForward);
        EXPECT_EQ(backward, Names(c.stops.rbegin(), c.stops.rend()));
    }
}

// Enter right after a page shows presses its default button, also where nothing but
// buttons can take the focus; at each stop it presses the focused button, else the
// default one; the confirmation page's summary keeps it, so that Enter there never
// starts the registration.
TEST_F(Keyboard, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    for (const TabCase& c : Tabs) {
        SCOPED_TRACE(c.page);
        ui::Form& page = Page(c.page);
        ASSERT_NE(page.DefaultButton(), nullptr);
        const std::string defaultButton = page.DefaultButton()->Name();
        std::string pressed;
        for (ui::Control* control : AllControls(page))
            if (auto* button = dynamic_cast<ui::Button*>(control))
                button->OnClick = [&pressed, button] { pressed = button->Name(); };

        Names got, want;
        for (const std::string& stop : c.stops) {
            pressed = "(nothing)";
            front.PressEnter(page);
            got.push_back(Focus(page) + ": " + pressed);
            const ui::Control* focused = page.ActiveControl();
            const bool isButton = dynamic_cast<const ui::Button*>(focused) != nullptr;
            const bool keepsEnter = dynamic_cast<const ui::Memo*>(focused) != nullptr;
            want.push_back(stop + ": " + (isButton ? stop : keepsEnter ? "(nothing)" : defaultButton));
            front.PressTab(page);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(got.front(), c.stops.front() + ": " + defaultButton) << "at the focus the page shows with";
    }
}

// A page shown again (the user went back, or on from the page before) gives the focus
// back only to a control that holds input; a button left focused, Back above all,
// never comes back with the focus, so that Enter goes on, not back again.
TEST_F(Keyboard, PageShownAgainGivesTheFocusBackOnlyToAControlThatHoldsInput) {
    struct AgainCase {
        const char* page;
        const char* leftAt;  // the control that had the focus when the page was left
        const char* shows;   // where the focus is when it shows again
    };
    const AgainCase cases[] = {
        {"confirmation", "btnPrev", "btnNext"},
        {"line, FTTH stored", "btnPrev", "optLineFTTH"},
        {"line, FTTH stored", "btnCancel", "optLineFTTH"},
        {"security, password set", "btnPrev", "btnNext"},
        {"security, no password", "txtName", "txtName"},
        {"mode, ADSL, internal modem", "chkUseDialup", "chkUseDialup"},
    };
    for (const AgainCase& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ", left at " + c.leftAt);
        ui::Form& page = Page(c.page);
        ASSERT_TRUE(page.FindDescendant(c.leftAt)->TakeFocus(ui::FocusCause::Mouse));
        page.Hide();
        page.Show();
        EXPECT_EQ(Focus(page), c.shows);
        std::string pressed;
        for (ui::Control* control : AllControls(page))
            if (auto* button = dynamic_cast<ui::Button*>(control))
                button->OnClick = [&pressed, button] { pressed = button->Name(); };
        front.PressEnter(page);
        EXPECT_EQ(pressed, page.DefaultButton()->Name());
    }
}

// A group of options is one tab stop, entered at its checked option; the arrows move
// in it and choose, round from the last to the first, passing over greyed-out options.
struct GroupCase {
    const char* page;
    const char* entry;  // where Tab from the stop before the group lands
    Names down;         // each Down from there, where it lands (that option then checked)
    const char* after;  // Tab out of the group
};
const GroupCase Groups[] = {
    {"line, FTTH stored", "optLineFTTH", {"optLineLAN", "optLineADSL", "optLineCATV"}, "btnPrev"},
    {"line, none stored", "optLineADSL", {"optLineCATV"}, "btnPrev"},
    {"mode, ADSL, external modem", "optModemNo", {"optModemYes"}, "chkUseDialup"},
    {"mode, ADSL, no internal modem", "optModemNo", {"optModemNo"}, "optADSLPPPoE"},
    {"mode, CATV", "optOtherLocal", {"optOtherLocal"}, "chkUseDialup"},
    {"mode, FTTH", "optOtherPPPoE", {"optOtherLocal", "optOtherPPPoE"}, "chkUseDialup"},
    {"parameters", "optPPPoE", {"optPPPoA", "optPPPoE"}, "optLLC"},
};

TEST_F(Keyboard, OptionGroupIsOneTabStopEnteredAtItsCheckedOption) {
    for (const GroupCase& c : Groups) {
        SCOPED_TRACE(c.page);
        ui::Form& page = Page(c.page);
        // Tab from the page's first stop reaches the group at its entry, and from the
        // stop before it, the group is the next stop.
        for (int i = 0; i < 10 && Focus(page) != c.entry; ++i) ASSERT_TRUE(front.PressTab(page));
        ASSERT_EQ(Focus(page), c.entry);
        ASSERT_TRUE(front.PressTab(page, false));
        ASSERT_TRUE(front.PressTab(page));
        EXPECT_EQ(Focus(page), c.entry);

        for (const std::string& lands : c.down) {
            front.PressArrow(page, true);
            EXPECT_EQ(Focus(page), lands);
            EXPECT_TRUE(page.Get<ui::RadioButton>(lands).Checked()) << lands;
        }
        const std::string last = Focus(page);
        ASSERT_TRUE(front.PressTab(page));
        EXPECT_EQ(Focus(page), c.after);
        ASSERT_TRUE(front.PressTab(page, false));
        EXPECT_EQ(Focus(page), last) << "back into the group at its checked option";
        if (c.down.size() > 1) {
            front.PressArrow(page, false);
            EXPECT_EQ(Focus(page), *(c.down.rbegin() + 1)) << "Up goes back";
        }
    }
}

// A field selects its whole text when it takes the focus from Tab, Shift+Tab, its
// accelerator or the program, so that typing replaces it; a click only places the caret.
TEST_F(Keyboard, FieldSelectsItsTextOnEntryExceptByTheMouse) {
    for (const char* name : {"security, no password", "parameters", "password prompt"}) {
        SCOPED_TRACE(name);
        ui::Form& page = Page(name);
        std::vector<ui::Edit*> fields;
        for (ui::Control* stop : page.TabStops())
            if (auto* edit = dynamic_cast<ui::Edit*>(stop)) fields.push_back(edit);
        ASSERT_FALSE(fields.empty());
        for (ui::Edit* field : fields) {
            SCOPED_TRACE(field->Name());
            char accelerator = 0;
            for (ui::Control* control : AllControls(page))
                if (auto* label = dynamic_cast<ui::Label*>(control); label && label->FocusControl() == field)
                    accelerator = ui::AcceleratorOf(label->Caption());
            ASSERT_NE(accelerator, 0) << "every field here has a label with an accelerator";
            ASSERT_TRUE(front.TypeText(*field, "31"));

            const std::pair<const char*, std::function<void()>> entries[] = {
                {"Tab", [&] { front.PressTab(page, false), front.PressTab(page); }},
                {"Shift+Tab", [&] { front.PressTab(page), front.PressTab(page, false); }},
                {"accelerator", [&] { front.PressAccelerator(page, accelerator); }},
                {"program", [&] { field->SetFocus(); }},  // as a refused entry does
            };
            for (auto& [how, enter] : entries) {
                ASSERT_TRUE(front.Click(*field));
                EXPECT_EQ(field->SelLength(), 0) << "a click selects nothing";
                enter();
                EXPECT_EQ(Focus(page), field->Name()) << how;
                EXPECT_EQ(field->SelectedText(), "31") << how;
            }
            ASSERT_TRUE(front.Click(*field));
            ASSERT_TRUE(front.TypeKeys(page, "5"));
            EXPECT_EQ(field->Text(), "315") << "after a click, typing goes in at the caret";
            ASSERT_TRUE(front.PressAccelerator(page, accelerator));
            ASSERT_TRUE(front.TypeKeys(page, "40"));
            EXPECT_EQ(field->Text(), "40");
        }
    }
}

// A refused entry puts the focus into its field with the text selected: typing the
// correction replaces the refused text rather than adding to it.
TEST_F(Keyboard, RefusedFieldIsRetypedNotAppendedTo) {
    struct Case {
        const char* page;
        std::vector<std::pair<char, const char*>> typed;  // Alt+key, then the keys
        const char* field;
        const char* retyped;
    } cases[] = {
        {"security, no password", {{'W', "secret1"}, {'M', "my.base"}}, "txtName", "base1"},
        {"parameters", {{'M', "Mine"}, {'C', "31"}}, "txtVCINum", "40"},
        {"password prompt", {{'P', "a#b"}}, "txtPW", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ui::Form& page = Page(c.page);
        for (auto& [key, text] : c.typed) {
            ASSERT_TRUE(front.PressAccelerator(page, key)) << key;
            ASSERT_TRUE(front.TypeKeys(page, text)) << key;
        }
        auto& field = page.Get<ui::Edit>(c.field);
        const std::string refused = field.Text();
        ASSERT_EQ(refused, c.typed.back().second);
        ASSERT_TRUE(front.PressEnter(page));
        OnlyMessage();
        EXPECT_EQ(Focus(page), c.field);
        EXPECT_EQ(field.SelectedText(), refused);
        ASSERT_TRUE(front.TypeKeys(page, c.retyped));
        EXPECT_EQ(field.Text(), c.retyped);
    }
}

}  // namespace
