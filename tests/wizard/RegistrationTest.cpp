// The registration sequence against varnox-basesim on loopback, started from the
// confirmation page with the wizard state that the earlier pages leave behind. Every
// wait passes at once on the test clock; the base's transcript shows what was sent.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/LinkHost.h"
#include "app/Parent.h"
#include "app/Splash.h"
#include "pages/End.h"
#include "pages/Login.h"
#include "pages/Setting.h"
#include "platform/Platform.h"
#include "ui/UserInput.h"

namespace {

// Clicks through the confirmation page against a simulated base and compares what the base
// received with what the page shows: its list lines, progress bar, message boxes and final state.
// A case resets the fixture where it runs in a loop, starts the base, fills WizardState through
// OpenConfirmation and calls Execute, whose click runs the whole registration before it returns.
// Prompt answers, pump handlers and replaced library entries therefore have to be in place before
// Execute. The tests share the fixture's records and a few globals, which each case must reset for
// itself.
const char NewPassword[] = "Secret99";
const char AdminPassword[] = "Adm1n-pw";

// The defaults describe a base without a password, in local router mode and without a modem; a
// case names only what differs. Designated initializers must follow the order of the fields here.
struct Choices {
    int32_t securityState = 0;
    int32_t modemType = 0;
    int32_t useInternalModem = 0;
    int32_t mode = ModeLocalRouter;
    int32_t encapsulation = 0;
    int32_t vci = 32;
    int32_t vpi = 0;
    int32_t dialup = 0;
};

// What a base without a password receives before its mode is set. The sizeof counts the closing
// null, so one is taken off: "Secret99" gives 9 - 1 = 8, the length of the password.
const std::vector<std::string> NewBaseSettings = {"login Admin", MaskedPasswordCommand(sizeof NewPassword - 1),
                                                  "sys name Office-1", "time <now>"};

class Registration : public WizardFixture {
protected:
    // A new run in the same test: fresh shell, state, records and configuration.
    void NewRun() {
        // googletest makes one fixture object for each test, not for each pass of a loop, so the
        // cases of a table would otherwise share their state. The fields cleared below need it
        // too, or the bar positions and prompt notes of one case would be compared in the next.
        WizardFixture::TearDown();
        WizardFixture::SetUp();
        barPositions.clear();
        prompts = 0;
        promptNotes.clear();
    }

    // Fills in the state before the page is made and shown, as the earlier pages would have. The
    // ATM name, new password and device name are the same for every case, so a test that wants
    // another one must set it after this call.
    TfrmSetting& OpenConfirmation(const Choices& c) {
        WizardState.SecurityState = c.securityState;
        WizardState.ModemType = c.modemType;
        WizardState.UseInternalModem = c.useInternalModem;
        WizardState.SelectedMode = c.mode;
        WizardState.UseDialup = c.dialup;
        WizardState.AtmSetting.Encapsulation = c.encapsulation;
        WizardState.AtmSetting.Vci = c.vci;
        WizardState.AtmSetting.Vpi = c.vpi;
        CopyText(WizardState.AtmSetting.Name, "eAccess PPPoE");
        CopyText(WizardState.NewPassword, NewPassword);
        CopyText(WizardState.DeviceName, "Office-1");
        TfrmSetting& page = EnsurePage(frmSetting);
        page.Show();
        return page;
    }

    // The password prompt answers each showing with the next password.
    void AnswerPrompts(std::vector<std::string> passwords) {
        // The handler outlives this call, so it holds its own copy of the passwords.
        front.OnModalShown = [this, passwords](ui::Form& form) {
            // The handler is called for other modal forms too, and the cast below is right only
            // for the prompt.
            if (form.Name() != "frmLogin") return;
            auto& dialog = static_cast<TfrmLogin&>(form);
            EXPECT_EQ(dialog.txtPW.Text(), "");
            // What the prompt says of the last password: nothing, or that it was refused.
            promptNotes.push_back(dialog.lblRefused.Visible() ? dialog.lblRefused.Caption() : "");
            // With the passwords used up the prompt is cancelled, so a registration that keeps
            // asking comes to an end instead of looping. prompts therefore counts the passwords
            // typed, while promptNotes has an entry for each showing, a cancelled one included.
            if (prompts >= passwords.size()) {
                ui::input::Click(dialog.btnCancel);
                return;
            }
            ui::input::TypeText(dialog.txtPW, passwords[prompts++]);
            ui::input::Click(dialog.btnOK);
        };
    }

    // The click returns when the registration is over, which is why the tests can check the
    // results right after it.
    void Execute(TfrmSetting& page) { ASSERT_TRUE(ui::input::Click(page.btnNext)); }

    // The base's records with the clock command's time checked and put aside.
    std::vector<std::string> Received() const {
        // Works on a copy of the records. The time sent differs from run to run, so an entry such
        // as "time 2001/02/03-04:05:06" is checked for its form and replaced by "time <now>",
        // which the expected lists can name.
        std::vector<std::string> events = BaseEvents();
        static const std::regex clock(R"(time \d{4}/\d{2}/\d{2}-\d{2}:\d{2}:\d{2})");
        for (std::string& e : events) {
            // rfind with position 0 matches only at the start of the string, so this skips
            // everything but the clock command.
            if (e.rfind("time ", 0) != 0) continue;
            EXPECT_TRUE(std::regex_match(e, clock)) << e;
            e = "time <now>";
        }
        return events;
    }

    // The state after a success: the end page is up, the bar is full, the dialup choice is stored
    // and the connection is closed.
    static void ExpectRegistered(const TfrmSetting& page, int32_t dialup) {
        // Fatal, because the next line goes through the pointer.
        ASSERT_NE(frmEnd, nullptr);
        EXPECT_TRUE(frmEnd->Visible());
        EXPECT_FALSE(page.Visible());
        // Depth counts the entries, so the latest is at Depth - 1; it must be the page just left.
        EXPECT_EQ(WizardState.PageHistory.Pages[WizardState.PageHistory.Depth - 1], &page);
        EXPECT_EQ(page.pbarSetting.Position(), 100);
        EXPECT_EQ(StoredDialup(), dialup);
        EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0) << "connection left open";
    }

    // The page after a failure: progress as far as it got, only Cancel usable, the
    // connection closed and nothing recorded.
    static void ExpectFailedState(const TfrmSetting& page) {
        EXPECT_TRUE(page.Visible());
        EXPECT_TRUE(page.pnlSetting.Visible());
        EXPECT_FALSE(page.pnlConfirm.Visible());
        EXPECT_EQ(page.lblNotice1.Caption(), "設定内容を登録しています");
        EXPECT_FALSE(page.btnPrev->Enabled());
        EXPECT_FALSE(page.btnNext.Enabled());
        EXPECT_TRUE(page.btnCancel->Enabled());
        EXPECT_EQ(page.ActiveControl(), page.btnCancel) << "the keyboard reaches the one button left";
        EXPECT_EQ(frmEnd, nullptr);
        // An empty optional means nothing was stored, which differs from a stored 0, the value of
        // a registration without dialup.
        EXPECT_EQ(StoredDialup(), std::nullopt);
        EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0) << "connection left open";
    }

    // Passwords typed so far, and so also the index of the next one.
    size_t prompts = 0;
    std::vector<std::string> promptNotes;
};

// Takes the first list by value and appends to that copy, so shared lists such as NewBaseSettings
// stay as they are.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// One way through the registration: how the base is started, what the user chose, and the three
// records expected of it, namely the base's transcript, the page's list and the bar's positions.
struct PathCase {
    const char* what;
    std::vector<std::string> baseOptions;
    Choices choices;
    std::vector<std::string> received;
    std::vector<std::string> lines;
    std::vector<int> bar;
};

TEST_F(Registration, EachPathSendsItsCommandsInOrder) {
    // Shared by the three PPPoE cases. The modem line is expected even where the internal modem is
    // not used; only the case with modem type 0 goes without it.
    const std::vector<std::string> withModem = {"VARNOXに接続", "VARNOXの動作モード設定(PPPoEモード)",
                                                "VARNOX内蔵ADSLモデムの設定", "VARNOXの設定値の保存",
                                                "VARNOXの再起動待ち(30秒～最大120秒お待ちください)",
                                                "ダイヤルアップ接続併用の有無"};
    // The bar moves by 5 for each step and jumps to 100 at the end. The path of a new base has
    // four steps more, so it reaches 55 instead of 35. Positions and list lines do not pair up:
    // that path has 12 positions against 8, but 9 lines against 6.
    const std::vector<int> shortBar = {5, 10, 15, 20, 25, 30, 35, 100};
    // Together the cases show what picks each command. Local router mode sends router2, PPPoE and
    // PPPoA through a type 2 modem send router, and PPPoE with a type 1 modem or an unused one
    // sends router3. The hub goes to adsl only for PPPoE through a type 2 modem. The entry atm
    // commands are sent only when the internal modem is used.
    const PathCase cases[] = {
        {"no password yet, local router, no modem",
         {"--modem", "none"},
         {.securityState = 0, .modemType = 0, .mode = ModeLocalRouter, .dialup = 1},
         Joined(NewBaseSettings, {"sys mode router2", "entry wan 22 connection mode lan", "sys adsl exclude",
                                  "pppoe hub ether", "pppoe change ether", "sys adslmode disable", "save sys",
                                  "reboot", "restart"}),
         {"VARNOXに接続", "VARNOXの管理者用パスワードの登録", "VARNOXの装置名の登録",
          "VARNOXの無線通信の復帰待ち(15秒お待ちください)", "VARNOXに現在時刻を登録",
          "VARNOXの動作モード設定(ローカルルータモード)", "VARNOXの設定値の保存",
          "VARNOXの再起動待ち(30秒～最大120秒お待ちください)", "ダイヤルアップ接続併用の有無"},
         {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 100}},
        {"password set, PPPoE with LLC through the internal modem",
         {"--admin-password", AdminPassword},
         {.securityState = 1, .modemType = 2, .useInternalModem = 1, .mode = ModePppoe},
         {"login Admin", "sys mode router", "entry wan 22 connection mode pppoe", "sys adsl include",
          "pppoe hub adsl", "pppoe change adsl", "entry atm 1 name eAccess PPPoE", "entry atm 1 vc llcencap",
          "entry atm 1 upvci 32", "entry atm 1 upvpi 0", "sys adslmode pppoe", "save sys", "reboot", "restart"},
         withModem, shortBar},
        {"PPPoA with VC multiplexing",
         {"--admin-password", AdminPassword},
         {.securityState = 1, .modemType = 2, .useInternalModem = 1, .mode = ModePppoa, .encapsulation = 1,
          .vci = 35, .vpi = 8, .dialup = 1},
         {"login Admin", "sys mode router", "entry wan 22 connection mode pppoa", "sys adsl include",
          "pppoe hub ether", "pppoe change ether", "entry atm 1 name eAccess PPPoE", "entry atm 1 vc vcmulti",
          "entry atm 1 upvci 35", "entry atm 1 upvpi 8", "sys adslmode pppoa", "save sys", "reboot", "restart"},
         {"VARNOXに接続", "VARNOXの動作モード設定(PPPoAモード)", "VARNOX内蔵ADSLモデムの設定",
          "VARNOXの設定値の保存", "VARNOXの再起動待ち(30秒～最大120秒お待ちください)",
          "ダイヤルアップ接続併用の有無"},
         shortBar},
        {"an \"include\" modem: ether hub, mode not redirected, ADSL mode disabled",
         {"--admin-password", AdminPassword, "--modem", "include"},
         {.securityState = 1, .modemType = 1, .useInternalModem = 1, .mode = ModePppoe},
         {"login Admin", "sys mode router3", "entry wan 22 connection mode pppoe", "sys adsl include",
          "pppoe hub ether", "pppoe change ether", "entry atm 1 name eAccess PPPoE", "entry atm 1 vc llcencap",
          "entry atm 1 upvci 32", "entry atm 1 upvpi 0", "sys adslmode disable", "save sys", "reboot", "restart"},
         withModem, shortBar},
        {"internal modem not used",
         {"--admin-password", AdminPassword},
         {.securityState = 1, .modemType = 2, .useInternalModem = 0, .mode = ModePppoe},
         {"login Admin", "sys mode router3", "entry wan 22 connection mode pppoe", "sys adsl exclude",
          "pppoe hub ether", "pppoe change ether", "sys adslmode disable", "save sys", "reboot", "restart"},
         withModem, shortBar},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        StartBase(c.baseOptions);
        // A fatal failure inside StartBase ends only that function, so the test has to look for it
        // and stop here.
        if (HasFatalFailure()) return;
        AnswerPrompts({AdminPassword});
        TfrmSetting& page = OpenConfirmation(c.choices);
        Execute(page);

        EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
        EXPECT_EQ(Received(), c.received);
        EXPECT_EQ(page.lstSetting.Items(), c.lines);
        EXPECT_EQ(barPositions, c.bar);
        ExpectRegistered(page, c.choices.dialup);
    }
}

// Asked again with no message box in between, but with a note on the prompt itself: a
// mistyped password is told from a click that did nothing.
TEST_F(Registration, RefusedAdministratorPasswordIsAskedAgainWithANote) {
    StartBase({"--admin-password", AdminPassword});
    if (HasFatalFailure()) return;
    AnswerPrompts({"Wrong1", "Wrong2", AdminPassword});
    // Security state 1 says that the base has a password, which makes the registration show the
    // prompt.
    TfrmSetting& page = OpenConfirmation({.securityState = 1, .mode = ModeLocalRouter});
    Execute(page);

    EXPECT_EQ(prompts, 3u);
    const std::string refused = "VARNOXがパスワードを\n受け付けませんでした。";
    // The first showing carries no note; the two after a refusal do.
    EXPECT_EQ(promptNotes, (std::vector<std::string>{"", refused, refused}));
    EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
    const std::vector<std::string> received = Received();
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + 4),
              (std::vector<std::string>{"login Admin refused", "login Admin refused", "login Admin",
                                        "sys mode router2"}));
    // Each attempt adds its own connect line, so three logins give three of them before the mode
    // line.
    const auto& lines = page.lstSetting.Items();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"VARNOXに接続", "VARNOXに接続", "VARNOXに接続",
                                        "VARNOXの動作モード設定(ローカルルータモード)"}));
    ExpectRegistered(page, 0);
}

// The full path of a new base with the internal modem: every command there is.
const Choices EveryCommand = {.securityState = 0, .modemType = 2, .useInternalModem = 1, .mode = ModePppoe};
// Leaves out the login before these commands and the reboot and restart after them, so index 0 is
// the password command and index 13 is "save sys". RefusalCase and the tests below count by these
// positions; a command added here shifts them.
const std::vector<std::string> EveryCommandSent = {
    MaskedPasswordCommand(sizeof NewPassword - 1), "sys name Office-1", "time <now>", "sys mode router",
    "entry wan 22 connection mode pppoe", "sys adsl include", "pppoe hub adsl", "pppoe change adsl",
    "entry atm 1 name eAccess PPPoE", "entry atm 1 vc llcencap", "entry atm 1 upvci 32", "entry atm 1 upvpi 0",
    "sys adslmode pppoe", "save sys"};

// A fault for the base to play, how far the transcript then gets and the message the user sees.
struct RefusalCase {
    const char* fault;
    size_t lastSent;  // index in EveryCommandSent of the refused command
    const char* message;
};

TEST_F(Registration, RefusedCommandStopsWithItsMessage) {
    // Indexes 2 and 4, the clock and the WAN mode, are absent because their refusal does not stop
    // the registration. The two hub commands share one message, so only the transcript tells them
    // apart. The texts are compared exactly, and some have a full stop before the line break while
    // others do not.
    const RefusalCase cases[] = {
        {"admin=error", 0, "VARNOXへのコマンド送信に失敗しました。\nコマンド：パスワード登録"},
        {"sys name=error", 1, "VARNOXへのコマンド送信に失敗しました。\nコマンド：装置名登録"},
        {"sys mode=error", 3, "VARNOXへのコマンド送信に失敗しました\nコマンド：モード切り替え"},
        {"sys adsl include=error", 5, "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム使用の有無"},
        {"pppoe hub=error", 6, "VARNOXへのコマンド送信に失敗しました\nコマンド：PPPoE HUB設定"},
        {"pppoe change=error", 7, "VARNOXへのコマンド送信に失敗しました\nコマンド：PPPoE HUB設定"},
        {"entry atm 1 name=error", 8, "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - 設定名"},
        {"entry atm 1 vc=error", 9,
         "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - カプセル化方式"},
        {"entry atm 1 upvci=error", 10, "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - VCI値"},
        {"entry atm 1 upvpi=error", 11, "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - VPI値"},
        {"sys adslmode=error", 12, "VARNOXへのコマンド送信に失敗しました\nコマンド：ADSLモード設定"},
        {"save sys=error", 13, "VARNOXへのコマンド送信に失敗しました。\nコマンド：設定値保存"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.fault);
        NewRun();
        StartBase({"--fault", c.fault});
        if (HasFatalFailure()) return;
        TfrmSetting& page = OpenConfirmation(EveryCommand);
        Execute(page);

        ASSERT_EQ(front.MessageBoxes().size(), 1u) << ::testing::PrintToString(MessageTexts());
        const auto& box = front.MessageBoxes()[0];
        EXPECT_EQ(box.Text, c.message);
        EXPECT_EQ(box.Caption, AppStrings[AppTitle]);
        EXPECT_EQ(box.Icon, ui::MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, ui::MsgButtons::Ok);
        std::vector<std::string> expected = {"login Admin"};
        // The base records the refused command too, and the end of the range is exclusive, hence
        // the + 1. For "sys mode=error" lastSent is 3, so indexes 0 to 3 are copied and the
        // transcript ends with "sys mode router".
        expected.insert(expected.end(), EveryCommandSent.begin(), EveryCommandSent.begin() + c.lastSent + 1);
        // Nothing may follow the refused command, neither the saving nor a reboot.
        EXPECT_EQ(Received(), expected);
        ExpectFailedState(page);
    }

    // No retry: Cancel asks the cancel question, and No leaves the page as it is.
    TfrmSetting& page = *frmSetting;
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    front.QueueAnswer(ui::ModalResult::No);
    ASSERT_TRUE(ui::input::Click(*page.btnCancel));
    // The box of the refusal is still first in the list, so the question is the last one.
    EXPECT_EQ(front.MessageBoxes().back().Buttons, ui::MsgButtons::YesNo);
    ExpectFailedState(page);
}

TEST_F(Registration, RefusedClockAndWanModeDoNotStopIt) {
    for (const char* fault : {"time=error", "entry wan=error"}) {
        SCOPED_TRACE(fault);
        NewRun();
        StartBase({"--fault", fault});
        if (HasFatalFailure()) return;
        TfrmSetting& page = OpenConfirmation(EveryCommand);
        Execute(page);

        EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
        // The refused command stays in the transcript and the rest follows as usual: one login, 14
        // commands, then reboot and restart.
        EXPECT_EQ(Received(), Joined(Joined({"login Admin"}, EveryCommandSent), {"reboot", "restart"}));
        ExpectRegistered(page, 0);
    }
}

TEST_F(Registration, AtmNameWithControlCharacterIsNeverSent) {
    StartBase({});
    if (HasFatalFailure()) return;
    // Opened first, because OpenConfirmation writes its own ATM name, which the copy below
    // replaces. In that literal the escape ends before the s, which is no hex digit.
    TfrmSetting& page = OpenConfirmation(EveryCommand);
    // As a profile file could hold it: Ctrl-U makes the base forget the line so far and
    // run what follows as a command of its own.
    CopyText(WizardState.AtmSetting.Name, "eAccess\x15sys mode hub");
    Execute(page);

    ASSERT_EQ(front.MessageBoxes().size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(front.MessageBoxes()[0].Text, "VARNOXへのコマンド送信に失敗しました\nコマンド：内蔵ADSLモデム設定 - 設定名");
    std::vector<std::string> expected = {"login Admin"};
    // Indexes 0 to 7, ending with "pppoe change adsl". The name command has index 8 and must be
    // missing, whereas a name refused by the base would appear in the transcript.
    expected.insert(expected.end(), EveryCommandSent.begin(), EveryCommandSent.begin() + 8);
    EXPECT_EQ(Received(), expected);
    ExpectFailedState(page);
}

// ---- Logging in ------------------------------------------------------------------------

std::string offeredAddress;
// Stands in for the library's address lookup: returns 0 and leaves the buffer untouched.
int DEVLIB_CALL KnowsNoAddress(char*, int) { return 0; }
// Keeps a copy of the address it is offered, so the test can check it after the call, and then
// refuses it with 0.
int DEVLIB_CALL RefusesAddress(const char* address) {
    offeredAddress = address;
    return 0;
}
int DEVLIB_CALL RefusesAccount(const char*, const char*) { return 0; }

// How a case makes the login fail. WrongPassword replaces nothing in the library: the base is
// started with a password while security state 0 tells the wizard that it has none.
enum class LoginTrouble { ClosedPort, WrongPassword, NoAddress, AccountRefused };

struct LoginCase {
    const char* what;
    int32_t securityState;
    LoginTrouble trouble;
    const char* message;
};

TEST_F(Registration, LoginFailuresAreReported) {
    // There is no wrong password after the prompt here, because a refusal then brings the prompt
    // up again instead of a message.
    const LoginCase cases[] = {
        {"nothing listens", 0, LoginTrouble::ClosedPort, "VARNOXに接続できませんでした。"},
        {"the base has a password after all", 0, LoginTrouble::WrongPassword,
         "VARNOXへの接続に失敗しました(ID・パスワードが間違っています)。"},
        {"no address", 0, LoginTrouble::NoAddress, "VARNOXが見つかりません。"},
        {"account refused by the library", 0, LoginTrouble::AccountRefused,
         "VARNOXへの接続に失敗しました(ID・パスワードが指定されていません)。"},
        {"nothing listens, after the prompt", 1, LoginTrouble::ClosedPort, "VARNOXに接続できませんでした。"},
        {"no address, after the prompt", 1, LoginTrouble::NoAddress, "VARNOXが見つかりません。"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        if (c.trouble == LoginTrouble::ClosedPort)
            PointAtClosedPort();
        else
            StartBase({"--admin-password", AdminPassword});
        if (HasFatalFailure()) return;
        offeredAddress.clear();
        // Both entries are needed: when the lookup finds nothing, the registration offers an
        // address of its own, and that has to be refused as well.
        if (c.trouble == LoginTrouble::NoAddress) {
            // Never let the factory address through to a connect from a test.
            LinkTransport().DeviceEntriesForTesting().QlnTelnet_GetIPAddress = KnowsNoAddress;
            LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetIPAddress = RefusesAddress;
        }
        if (c.trouble == LoginTrouble::AccountRefused) LinkTransport().DeviceEntriesForTesting().QlnTelnet_SetAccount = RefusesAccount;
        AnswerPrompts({AdminPassword});
        TfrmSetting& page = OpenConfirmation({.securityState = c.securityState, .mode = ModeLocalRouter});
        Execute(page);

        // Exactly one message, so a failed login is neither retried with a second box nor followed
        // by another error.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(page.lstSetting.Items(), std::vector<std::string>{"VARNOXに接続"});
        // The bar has not reached the 5 with which a successful run begins.
        EXPECT_EQ(page.pbarSetting.Position(), 0);
        if (c.trouble == LoginTrouble::NoAddress) {
            EXPECT_EQ(offeredAddress, "192.168.0.1");
        }
        const std::vector<std::string> received = Received();
        // Login attempts may be on record, refused ones included, but no other command. An empty
        // transcript passes too, as when nothing listens.
        for (const std::string& e : received) EXPECT_EQ(e.rfind("login", 0), 0u) << "command sent: " << e;
        ExpectFailedState(page);
    }
}

// ---- The restart wait ------------------------------------------------------------------

struct RestartPolls {
    int answerZeroAt = 0;  // 0: the base never comes back
    // Polls made so far, the current one included by the time it is compared with answerZeroAt.
    int calls = 0;
    // Tick counts of the first and the latest poll; being unsigned, their difference holds across
    // a wrap of the counter.
    uint32_t first = 0, last = 0;
} polls;

// Takes the place of the library's state query and answers 0, the base being back, only at poll
// number answerZeroAt. calls is at least 1 when compared, so an answerZeroAt of 0 never matches
// and the base stays away.
int DEVLIB_CALL RestartState(int what) {
    EXPECT_EQ(what, 4);
    const uint32_t now = platform::TickCount();
    if (polls.calls++ == 0) polls.first = now;
    polls.last = now;
    return polls.calls == polls.answerZeroAt ? 0 : 1;
}

// One restart: where the tick counter begins and which poll finds the base back, 0 for none.
struct RestartCase {
    const char* what;
    uint32_t clockOrigin;
    int answerZeroAt;
};

TEST_F(Registration, RestartWaitEndsWhenTheBaseIsBackOrAfterTwoMinutes) {
    // In the last case the counter begins 30000 below its top and passes zero about 30 seconds
    // into the run. A wait that compared plain tick values instead of differences would end too
    // early or too late there.
    const RestartCase cases[] = {
        {"back at the first poll", 0, 1},
        {"never back", 0, 0},
        {"never back, tick counter wrapping during the wait", 0xFFFFFFFFu - 30000, 0},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        testclock::Install(c.clockOrigin);
        StartBase({"--modem", "none"});
        if (HasFatalFailure()) return;
        LinkTransport().StatusEntriesForTesting().VxtGetInfo = RestartState;
        // polls is a global that NewRun does not touch, so the counts of the case before have to
        // be cleared here.
        polls = RestartPolls{.answerZeroAt = c.answerZeroAt};
        TfrmSetting& page = OpenConfirmation({.securityState = 0, .modemType = 0, .mode = ModeLocalRouter});
        Execute(page);

        if (c.answerZeroAt == 1) {
            EXPECT_EQ(polls.calls, 1);
        } else {
            // Every 100 ms for the full two minutes, and not a poll beyond them.
            EXPECT_GE(polls.calls, 1190);
            EXPECT_LE(polls.calls, 1200);
            // 1200 polls 100 ms apart have 1199 gaps between them, so the last comes 119900 ms
            // after the first, inside both bounds. The unsigned subtraction also holds across the
            // wrap: from 0xFFFFFF00 to 0x100 is 0x200, or 512 ms.
            EXPECT_GE(polls.last - polls.first, 119000u);
            EXPECT_LT(polls.last - polls.first, 120000u);
        }
        EXPECT_TRUE(front.MessageBoxes().empty()) << ::testing::PrintToString(MessageTexts());
        // Running out of time is no failure: the registration ends the same way, without a
        // message, whether or not the base came back.
        ExpectRegistered(page, 0);
    }
}

// ---- Ending the wizard during the registration ------------------------------------------

// From the login to the saving the close request is refused without a question (Cancel
// is greyed out then too); during the restart wait it asks, and a Yes ends the wizard
// once the wait has let go of the libraries.
TEST_F(Registration, CloseRequestIsRefusedUntilTheSettingsAreSavedThenAsksTheQuestion) {
    StartBase({});
    if (HasFatalFailure()) return;
    TfrmSetting& page = OpenConfirmation({.securityState = 0, .mode = ModeLocalRouter});
    // The lines shown when the close request comes: the wireless wait (password and
    // name sent, nothing saved yet), then the restart wait (everything saved).
    const size_t wirelessWait = 4;
    // The pump handler runs many times during a wait, so these flags limit it to one close request
    // for each of the two waits. The asserts on the first two also prove that both moments were
    // reached.
    bool askedDuringWirelessWait = false;
    bool closedDuringRestart = false;
    bool endedDuringWait = false;
    front.OnPump = [&] {
        // On this path the lines are connect, password, name and wireless wait, so a count of four
        // means the wireless wait has begun.
        const size_t lines = page.lstSetting.Items().size();
        if (lines == wirelessWait && !askedDuringWirelessWait) {
            askedDuringWirelessWait = true;
            // If the question were wrongly asked here, this Yes would end the wizard too early and
            // the checks below would show it. Left unused, it does no harm to the later request,
            // which is answered with Yes as well.
            front.QueueAnswer(ui::ModalResult::Yes);  // never asked for
            ui::input::RequestClose(page);
            return;
        }
        // The count is tested first, so back() is never called on an empty list.
        if (lines > wirelessWait && page.lstSetting.Items().back().find("再起動待ち") != std::string::npos &&
            !closedDuringRestart) {
            closedDuringRestart = true;
            front.QueueAnswer(ui::ModalResult::Yes);
            ui::input::RequestClose(page);
            // Read straight after the request, while the restart wait is still running: the Yes
            // has been given, but the wizard must not have ended yet. Only after Execute returns
            // is it expected to have.
            endedDuringWait = ui::App().Terminated();
        }
    };
    Execute(page);

    ASSERT_TRUE(askedDuringWirelessWait);
    ASSERT_TRUE(closedDuringRestart);
    EXPECT_FALSE(endedDuringWait) << "the libraries were let go while still in use";
    EXPECT_TRUE(ui::App().Terminated());
    ASSERT_EQ(front.MessageBoxes().size(), 1u) << "asked during the restart wait only";
    EXPECT_EQ(front.MessageBoxes()[0].Buttons, ui::MsgButtons::YesNo);
    // Everything up to the saving and the restart was sent; the connection is closed.
    const std::vector<std::string> received = Received();
    ASSERT_GE(received.size(), 3u);
    // Shows that the close request refused during the wireless wait did not cut the sequence
    // short.
    EXPECT_NE(std::find(received.begin(), received.end(), "save sys"), received.end())
        << ::testing::PrintToString(received);
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0);
    // Having been ended by the user, the wizard must not go on to the end page.
    EXPECT_EQ(frmEnd, nullptr);
}

}  // namespace
