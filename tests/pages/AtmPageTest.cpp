/*
 * Drives the ATM parameter page by simulated typing, choosing and clicking, and checks which
 * providers it lists, what a choice fills in, which entries it refuses and what Next stores.
 * ShowWith puts the profile file and the line and modem values in place, then opens the page;
 * FieldsOf reads the page back as one comparable value. After Next, the results are the message
 * boxes, WizardState and frmSetting, which stays null as long as the entries are refused.
 */
#include <fstream>
#include <ostream>
#include <tuple>

#include "PageFixture.h"
#include "pages/Atmselect.h"
#include "pages/Setting.h"
#include "platform/Platform.h"

namespace {

// The spelling varies on purpose of the checks below: "PPPoA" and "llc" in the last section must
// select the same options as "pppoa" and "LLC". The [VARNOX] section must not appear as a
// provider.
const char ThreeProviders[] =
    "[VARNOX]\n"
    "[eAccess PPPoA]\nSysMode=pppoa\nCapsule=VC\nUpVCI=35\nUpVPI=8\n"
    "[eAccess PPPoE]\nSysMode=pppoe\nCapsule=LLC\nUpVCI=33\nUpVPI=1\n"
    "[Other DSL]\nSysMode=PPPoA\nCapsule=llc\nUpVCI=100\nUpVPI=2\n";

using Items = std::vector<std::string>;

// All four options are held separately, so a group with both or neither of its options checked
// shows up as a difference.
struct Fields {
    std::string name;
    bool pppoa, pppoe, llc, vc;
    std::string vci, vpi;
    bool operator==(const Fields&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Fields; without it a failure would print raw bytes.
void PrintTo(const Fields& f, std::ostream* os) {
    *os << "{" << f.name << ", A" << f.pppoa << " E" << f.pppoe << " L" << f.llc << " V" << f.vc << ", " << f.vci
        << ", " << f.vpi << "}";
}

const Fields OtherProviderDefaults{"", false, true, true, false, "32", "0"};

class AtmPage : public PageFixture {
protected:
    TfrmATMSelect& ShowWith(const char* profileFile, int32_t lineState = 1, const char* modemId = "") {
        const auto path = TempDir() / "VARNOX.INI";
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the page opens.
        std::ofstream(path) << profileFile;
        CopyText(WizardState.IniPath, path.string().c_str());
        WizardState.DslLineState = lineState;
        CopyText(WizardState.ModemId, modemId);
        return Open(frmATMSelect);
    }
    static Fields FieldsOf(const TfrmATMSelect& p) {
        // The order must follow the members of Fields: four neighbouring bools and two strings
        // would swap without a compile error.
        return {p.txtName.Text(), p.optPPPoA.Checked(), p.optPPPoE.Checked(), p.optLLC.Checked(),
                p.optVC.Checked(), p.txtVCINum.Text(), p.txtVPINum.Text()};
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void Enter(TfrmATMSelect& p, const char* name, const char* vci, const char* vpi) {
        ASSERT_TRUE(front.TypeText(p.txtName, name));
        ASSERT_TRUE(front.TypeText(p.txtVCINum, vci));
        ASSERT_TRUE(front.TypeText(p.txtVPINum, vpi));
    }
};

TEST_F(AtmPage, ProviderListSuitsTheModem) {
    struct Case {
        int32_t lineState;
        const char* modemId;
        Items items;
    };
    // The first and last rows differ in the modem id alone: "VXR27PL rev.2" drops "Other DSL" from
    // the list, while lower-case "vxr27pl" does not, so the match regards case and accepts text
    // after the model.
    const Case cases[] = {
        {1, "VXR27PL rev.2", {"eAccess PPPoA", "eAccess PPPoE", OtherProviderEntry}},
        {2, "VXR27PL rev.2", {OtherProviderEntry}},  // the ACCA line wins over the modem
        {0, "VXR11", {"eAccess PPPoA", "eAccess PPPoE", "Other DSL", OtherProviderEntry}},
        {1, "vxr27pl", {"eAccess PPPoA", "eAccess PPPoE", "Other DSL", OtherProviderEntry}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineState << " " << c.modemId);
        Restart();
        TfrmATMSelect& p = ShowWith(ThreeProviders, c.lineState, c.modemId);
        EXPECT_EQ(p.cmbSelect.Items(), c.items);
        EXPECT_EQ(p.cmbSelect.ItemIndex(), 0);
    }
}

TEST_F(AtmPage, ChoosingAProviderFillsTheFields) {
    TfrmATMSelect& p = ShowWith(ThreeProviders, 0, "");
    // Nothing has been chosen yet: the preselected first entry must already have filled the
    // fields.
    EXPECT_EQ(FieldsOf(p), (Fields{"eAccess PPPoA", true, false, false, true, "35", "8"}));

    ASSERT_TRUE(front.ChooseItem(p.cmbSelect, 1));
    EXPECT_EQ(FieldsOf(p), (Fields{"eAccess PPPoE", false, true, true, false, "33", "1"}));
    ASSERT_TRUE(front.ChooseItem(p.cmbSelect, 2));
    EXPECT_EQ(FieldsOf(p), (Fields{"Other DSL", true, false, true, false, "100", "2"}));

    // The last entry must undo the choice before it, so 100 and 2 go back to 32 and 0 and the name
    // is emptied.
    ASSERT_TRUE(front.ChooseItem(p.cmbSelect, 3));
    EXPECT_EQ(FieldsOf(p), OtherProviderDefaults);
}

TEST_F(AtmPage, NameWithBothMethodsIsListedTwiceOnAnAccaLine) {
    // The single matching section yields two equal entries, and [Other] is left out on line state
    // 2. Both entries give PPPoE, as SysMode says, and LLC, since the section has no Capsule.
    TfrmATMSelect& p = ShowWith("[ACCA PPPoA/PPPoE]\nSysMode=pppoe\nUpVCI=40\nUpVPI=0\n[Other]\n", 2);
    EXPECT_EQ(p.cmbSelect.Items(), (Items{"ACCA PPPoA/PPPoE", "ACCA PPPoA/PPPoE", OtherProviderEntry}));
    const Fields expected{"ACCA PPPoA/PPPoE", false, true, true, false, "40", "0"};
    EXPECT_EQ(FieldsOf(p), expected);
    ASSERT_TRUE(front.ChooseItem(p.cmbSelect, 1));
    EXPECT_EQ(FieldsOf(p), expected);
}

TEST_F(AtmPage, NoProfilesOffersOnlyTheOtherProvider) {
    TfrmATMSelect& p = ShowWith("");
    EXPECT_EQ(p.cmbSelect.Items(), (Items{OtherProviderEntry}));
    EXPECT_EQ(p.cmbSelect.ItemIndex(), 0);
    EXPECT_EQ(FieldsOf(p), OtherProviderDefaults);
}

TEST_F(AtmPage, ChecksRunInOrderAndStopAtTheFirstFailure) {
    const char VciRange[] = "PVCのVCI値が指定できる範囲を超えています。VCI値は32～1023の範囲でご指定ください。";
    const char VpiRange[] = "PVCのVPI値が指定できる範囲を超えています。VPI値は0～255の範囲でご指定ください。";
    const char ControlChars[] =
        "設定名に使用できない文字が含まれています。改行やタブなどの制御文字を除いてご入力ください。";
    enum Focus { Name, Vci, Vpi, Unmoved };
    struct Case {
        const char* name;
        const char* vci;
        const char* vpi;
        const char* message;
        Focus focus;
    };
    // Each row passes the checks ahead of the one it is meant to fail. The first leaves all three
    // fields empty yet expects only the name's message. 31 and 1024 lie one step outside 32 to
    // 1023, as -1 and 256 do for 0 to 255. \x7f has its own row because a test for codes below
    // 0x20 would miss it.
    const Case cases[] = {
        {"", "", "", "設定名が入力されていません。必ずご入力ください。", Name},
        {"isp\r\nsave sys", "32", "0", ControlChars, Name},
        {"isp\tx", "32", "0", ControlChars, Name},
        {"isp\x7f", "32", "0", ControlChars, Name},
        {"isp", "", "", "PVCのVCI値が入力されていません。VCI値は32～1023の範囲で必ずご入力ください。", Vci},
        {"isp", "31", "0", VciRange, Vci},
        {"isp", "1024", "0", VciRange, Vci},
        {"isp", "32", "", "PVCのVPI値が入力されていません。VPI値は0～255の範囲で必ずご入力ください。", Vpi},
        {"isp", "32", "256", VpiRange, Vpi},
        {"isp", "32", "-1", VpiRange, Vpi},
    };
    TfrmATMSelect& p = ShowWith("");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.name << "] " << c.vci << " " << c.vpi);
        // One page serves all rows, so the previous row's box has to go before OnlyMessage looks.
        front.ClearScript();
        Enter(p, c.name, c.vci, c.vpi);
        ASSERT_TRUE(front.Click(p.btnNext));

        const auto box = OnlyMessage();
        EXPECT_EQ(box.Text, c.message);
        EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
        EXPECT_EQ(box.Caption, "VARNOXベース基本設定ウィザード");
        // Indexed by Focus, so both orders must agree; Unmoved stands for the button just clicked.
        const ui::Control* focused[] = {&p.txtName, &p.txtVCINum, &p.txtVPINum, &p.btnNext};
        EXPECT_TRUE(HasFocus(p, *focused[c.focus]));
        EXPECT_EQ(frmSetting, nullptr);
        // A good name must not be stored either when a later field is refused.
        EXPECT_STREQ(WizardState.AtmSetting.Name, "");
    }
}

TEST_F(AtmPage, MissingMethodOrEncapsulationLeavesTheFocus) {
    TfrmATMSelect& p = ShowWith("");
    ASSERT_TRUE(front.TypeText(p.txtName, "isp"));
    // Cleared from code, because clicking a radio button can only move the choice within its
    // group, not remove it.
    p.optPPPoE.SetChecked(false);
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(OnlyMessage().Text, "通信方式が指定されていません。必ずご指定ください。");
    EXPECT_TRUE(HasFocus(p, p.btnNext));

    front.ClearScript();
    // With the method back in place, the check can get as far as the encapsulation.
    p.optPPPoE.SetChecked(true);
    p.optLLC.SetChecked(false);
    ASSERT_TRUE(front.Click(p.btnNext));
    EXPECT_EQ(OnlyMessage().Text, "カプセル化方式が指定されていません。必ずご指定ください。");
    EXPECT_EQ(frmSetting, nullptr);
}

TEST_F(AtmPage, NonIntegerIsAConversionError) {
    TfrmATMSelect& p = ShowWith("");
    for (auto [vci, vpi, shown] : {std::tuple{"3a", "0", "'3a' は整数ではありません"},
                                   std::tuple{"32", "1x", "'1x' は整数ではありません"},
                                   std::tuple{" 32", "0", "' 32' は整数ではありません"}}) {
        front.ClearScript();
        Enter(p, "isp", vci, vpi);
        ASSERT_TRUE(front.Click(p.btnNext));
        const auto box = OnlyMessage();
        EXPECT_EQ(box.Text, shown);
        EXPECT_EQ(box.Icon, ui::MsgIcon::Error);
        EXPECT_EQ(frmSetting, nullptr);
        // In the second row the VCI "32" converts and only the VPI fails, so this shows that
        // nothing is stored before both are numbers.
        EXPECT_EQ(WizardState.AtmSetting.Vci, 0);
    }
}

TEST_F(AtmPage, ValidChoicesAreStored) {
    struct Case {
        const char* name;
        const char* vci;
        const char* vpi;
        bool pppoa, vc;
        int32_t mode, encapsulation, storedVci, storedVpi;
    };
    // The first two rows take the lowest and highest accepted numbers, and between them both
    // methods and both encapsulations.
    const Case cases[] = {
        {"isp", "32", "0", false, false, ModePppoe, 0, 32, 0},
        {"isp", "1023", "255", true, true, ModePppoa, 1, 1023, 255},
        {"  ", "100", "8", true, false, ModePppoa, 0, 100, 8},  // blanks are a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vci << " " << c.vpi);
        // An accepted entry hides this page and opens frmSetting, so without a new run the next
        // row could pass on the form left by the last.
        Restart();
        TfrmATMSelect& p = ShowWith("");
        Enter(p, c.name, c.vci, c.vpi);
        ASSERT_TRUE(front.Click(c.pppoa ? p.optPPPoA : p.optPPPoE));
        ASSERT_TRUE(front.Click(c.vc ? p.optVC : p.optLLC));
        ASSERT_TRUE(front.Click(p.btnNext));

        EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
        EXPECT_STREQ(WizardState.AtmSetting.Name, c.name);
        EXPECT_EQ(WizardState.SelectedMode, c.mode);
        EXPECT_EQ(WizardState.AtmSetting.Encapsulation, c.encapsulation);
        EXPECT_EQ(WizardState.AtmSetting.Vci, c.storedVci);
        EXPECT_EQ(WizardState.AtmSetting.Vpi, c.storedVpi);
        ASSERT_NE(frmSetting, nullptr);
        EXPECT_TRUE(frmSetting->Visible());
        EXPECT_FALSE(p.Visible());
    }
}

TEST_F(AtmPage, LongNameKeepsTheWholeCharactersThatFit) {
    std::string wide;
    for (int i = 0; i < 64; ++i) wide += "あ";  // two Shift-JIS bytes each: 128 in all
    const std::string narrow(64, 'n');
    for (const std::string& name : {wide, narrow}) {
        Restart();
        TfrmATMSelect& p = ShowWith("");
        Enter(p, name.c_str(), "32", "0");
        ASSERT_TRUE(front.Click(p.btnNext));
        const std::string stored = platform::SjisToUtf8(WizardState.AtmSetting.Name);
        // The limit is in Shift-JIS bytes and must not split a character: of the 128 bytes, 63
        // characters (126 bytes) stay and the 64th goes whole. In UTF-8 that is 192 less 3 bytes.
        // The 64 narrow letters take 64 bytes and stay complete, so it is no limit of 63
        // characters.
        EXPECT_EQ(stored, name == narrow ? narrow : wide.substr(0, wide.size() - std::string("あ").size()));
    }
}

}  // namespace
