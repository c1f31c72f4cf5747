// Whole runs with the real libraries: start-up and shut-down, and the unattended runner
// against the simulator on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/Splash.h"
#include "unattended/Unattended.h"
#include "common/AccountScramble.h"
#include "common/Environment.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "support/BuildPaths.h"
#include "support/SimulatedBase.h"
#include "support/TestClock.h"
#include "ui/Application.h"
#include "ui/UserInput.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunTest : public AppFixture {
protected:
    std::string ProgramPath() const { return (TempDir() / "vxsyswiz").string(); }
};

// Where the start page is expected on one axis: at a place, centred in the work area, or
// against the work area's far edge.
constexpr int Centred = -100000;
constexpr int AtFarEdge = -100001;

struct PlacementCase {
    std::vector<std::string> options;
    int left, top;
    ui::Size screen = {1024, 768};
    ui::Rect workArea = {0, 0, 1024, 768};
};

int ExpectedPlace(int wanted, int areaStart, int areaSize, int size) {
    if (wanted == Centred) return areaStart + (areaSize - size) / 2;
    if (wanted == AtFarEdge) return areaStart + areaSize - size;
    return wanted;
}

TEST_F(RunTest, StartUpPlacesTheStartPageAndCancelShutsDown) {
    const PlacementCase cases[] = {
        {{"/X:120", "/Y:80", "/debug", "/winnt"}, 120, 80},
        {{"/x:0", "/y:80"}, Centred, 80},
        {{"/x:1024", "/y:-5"}, Centred, Centred},
        // Asked for a place the page does not fit at: moved in, as little as it takes.
        {{"/x:900", "/y:700"}, AtFarEdge, AtFarEdge},
        // A panel along the top: centred below it, never under it.
        {{}, Centred, Centred, {1024, 768}, {0, 40, 1024, 728}},
        {{"/x:100", "/y:10"}, 100, 40, {1024, 768}, {0, 40, 1024, 728}},
        // A screen smaller than the page (a large text size): its title bar and top left
        // stay on the screen.
        {{}, 0, 0, {600, 400}, {0, 0, 600, 400}},
    };
    for (const PlacementCase& c : cases) {
        ResetApplicationShell();
        front.ClearScript();
        front.SetScreenSize(c.screen);
        front.SetWorkArea(c.workArea);
        ui::Rect placed;
        bool busyGone = false;
        front.OnIdle = [&] {
            if (ui::App().Terminated() || !frmStart) return false;
            placed = frmStart->Bounds();
            busyGone = frmSplash == nullptr && frmStart->Visible();
            front.QueueAnswer(ui::ModalResult::Yes);
            ui::input::Click(*frmStart->btnCancel);
            return true;
        };
        std::vector<std::string> args{ProgramPath()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(args), 0);
        EXPECT_TRUE(busyGone);
        const std::string options = ::testing::PrintToString(c.options);
        EXPECT_EQ(placed.Left, ExpectedPlace(c.left, c.workArea.Left, c.workArea.Width, placed.Width)) << options;
        EXPECT_EQ(placed.Top, ExpectedPlace(c.top, c.workArea.Top, c.workArea.Height, placed.Height)) << options;
        EXPECT_EQ(LinkTransport().Device(&DeviceLibraryEntries::QlnGetOsVersion), 0) << "the device library is unloaded at the end";
    }
    front.SetScreenSize({1024, 768});
    front.SetWorkArea({});
    EXPECT_EQ(std::string(WizardState.IniPath), (TempDir() / "VARNOX.INI").string());
    // Only the first run had /debug; its start line shows the code of /winnt.
    const std::string log = ReadFile(TempDir() / "VxSysWiz.log");
    EXPECT_EQ(log.find("\r\n-------- Report Log Start [OSType:03] ("), 0u) << log;
    EXPECT_EQ(log.find("Report Log Start", 30), std::string::npos);
}

// The installation: the service account and one provider the base's modem takes.
void WriteProfileFile(const std::filesystem::path& dir) {
    std::string id, password;
    ASSERT_TRUE(devlibs::Scramble("svc", &id));
    ASSERT_TRUE(devlibs::Scramble("svcpw", &password));
    std::ofstream ini(dir / "VARNOX.INI");
    ini << "[VARNOX]\r\nServiceId=" << id << "\r\nServicePassword=" << password << "\r\n"
        << "[eAccess PPPoE]\r\nSysMode=pppoe\r\nCapsule=LLC\r\nUpVCI=32\r\nUpVPI=0\r\n";
}

std::filesystem::path WriteAnswers(const std::filesystem::path& dir, const std::string& body) {
    std::ofstream(dir / "answers.ini") << "[Answers]\n" << body;
    return dir / "answers.ini";
}

class UnattendedTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        if (HasFatalFailure()) return;
        // The wizard's waits last a tenth of their time (the wireless pause, the restart
        // wait, the polls): WholeRun keeps one registration with the real ones. The
        // libraries and the base keep real time.
        support::testclock::InstallShortened(10);
        WriteProfileFile(TempDir());
        base = std::make_unique<support::SimulatedBase>(TempDir() / "base");
    }
    void TearDown() override {
        devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
        devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
        base.reset();
        RunTest::TearDown();
    }
    bool StartBase(std::vector<std::string> options) {
        // The test's own options come last, so that they win over these.
        options.insert(options.begin(),
                       {"--service-account", "svc:svcpw", "--modem", "internal", "--restart-seconds", "1"});
        if (!base->Start(options)) return false;
        devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "127.0.0.1");
        devlibs::SetEnvVar("VARNOX_BASE_PORT", std::to_string(base->Port()).c_str());
        return true;
    }
    // A new run in the same process: the shell as a fresh process has it, nothing printed
    // yet, a new base (each start of one removes the files of the one before).
    void StartAfresh() {
        ResetApplicationShell();
        front.ClearScript();
        out.str("");
        base = std::make_unique<support::SimulatedBase>(TempDir() / "base");
    }
    int RunAnswers(const std::string& body) { return RunAnswersFile(WriteAnswers(TempDir(), body)); }
    int RunAnswersFile(const std::filesystem::path& file) {
        std::string error;
        EXPECT_TRUE(LoadAnswers(file.string().c_str(), answers, error)) << error;
        UnattendedRun run(answers, front, out);
        std::string arg0 = ProgramPath();
        char* argv[] = {arg0.data(), nullptr};
        const int code = run.Run(1, argv);
        failure = run.Failure();
        result = run.Result(code);
        return code;
    }

    std::unique_ptr<support::SimulatedBase> base;
    UnattendedAnswers answers;
    std::ostringstream out;
    std::string failure;
    RunResult result;
};

// The README's example answers on a new base with an internal modem.
TEST_F(UnattendedTest, ExampleAnswersConfigureANewBaseWithTheInternalModem) {
    ASSERT_TRUE(StartBase({}));
    const int code = RunAnswersFile(support::BuildPath(VARNOX_SOURCE_DIR) / "docs" / "answers-example.ini");
    ASSERT_EQ(code, UnattendedDone) << failure << "\n" << out.str();

    const std::string saved = ReadFile(TempDir() / "base" / "state");
    for (const char* setting : {"name=Office-1\n", "mode=router\n", "adslmode=pppoe\n", "wan22_mode=pppoe\n",
                                "atm1_name=eAccess PPPoE\n", "atm1_vc=llcencap\n", "admin_password=Secret99\n"}) {
        EXPECT_NE(saved.find(setting), std::string::npos) << setting << "\n" << saved;
    }

    std::vector<std::string> commands = base->ReadTranscript().LinesOfLastLogin();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[2].rfind("time ", 0), 0u) << commands[2];
    commands.erase(commands.begin() + 2);
    const std::vector<std::string> expected = {
        "admin ,********,********"  /* the simulator masks passwords */, "sys name Office-1", "sys mode router",
        "entry wan 22 connection mode pppoe", "sys adsl include", "pppoe hub adsl", "pppoe change adsl",
        "entry atm 1 name eAccess PPPoE", "entry atm 1 vc llcencap", "entry atm 1 upvci 32",
        "entry atm 1 upvpi 0", "sys adslmode pppoe", "save sys"};
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + std::min(commands.size(), expected.size())),
              expected);

    const std::string printed = out.str();
    for (const char* seen : {"== VARNOXベース基本設定ウィザードを開始します\n", " * VARNOXに接続\n",
                             " * VARNOXの動作モード設定(PPPoEモード)\n", " * ダイヤルアップ接続併用の有無\n",
                             "== 設定が終了しました\n"}) {
        EXPECT_NE(printed.find(seen), std::string::npos) << seen << "\n" << printed;
    }
    EXPECT_EQ(printed.find("Secret99"), std::string::npos);  // never shown
}

TEST_F(UnattendedTest, RefusedAdministratorPasswordEndsWithoutCommands) {
    ASSERT_TRUE(StartBase({"--admin-password", "Right1"}));
    const int code = RunAnswers("AdminPassword=Wrong1\nLine=lan\nMode=router\n");
    EXPECT_EQ(code, UnattendedFailed) << out.str();
    EXPECT_NE(failure.find("refused"), std::string::npos) << failure;
    for (const std::string& command : base->ReadTranscript().LinesOfLastLogin())
        EXPECT_EQ(command.find("sys mode"), std::string::npos) << command;
}

// What the base or the page does not offer ends the run on the page that refuses it,
// with the reason, before anything is registered.
TEST_F(UnattendedTest, RefusedChoicesEndTheRunWithTheReason) {
    struct Case {
        bool listening;
        std::vector<std::string> base;
        std::string answers;
        std::string reason;
        std::string key;  // the answers key the result names
    };
    const Case cases[] = {
        {true, {}, "DeviceName=Office-1\nLine=lan\n", "give a new one as Password", "Password"},
        // What the page's fields could not have taken from a person is refused, not cut.
        {true, {}, "Password=" + std::string(65, 'a') + "\nLine=lan\n",
         "Password: longer than the 64 characters the page takes", "Password"},
        {true, {}, "Password=Secret99\nDeviceName=" + std::string(33, 'n') + "\nLine=lan\n",
         "DeviceName: longer than the 32 characters the page takes", "DeviceName"},
        {true, {}, "Password=Secret99\nLine=adsl\nInternalModem=yes\nAtmName=Cafe\xF0\x9F\x98\x80\n",
         "AtmName: holds a character the base cannot take", "AtmName"},
        {true, {"--modem", "none"}, "Password=Secret99\nLine=adsl\nInternalModem=yes\n",
         "the internal ADSL modem cannot be chosen on this base", "InternalModem"},
        {true, {"--admin-password", "Right1"}, "Line=lan\nMode=pppoe\n", "the mode cannot be chosen on this base", "Mode"},
        {true, {"--admin-password", "Right1", "--base-type", "other"}, "Line=ftth\nMode=router\nDialup=yes\n",
         "the dial-up line cannot be chosen on this base", "Dialup"},
        {true, {"--admin-password", "Right1"}, "Line=adsl\nInternalModem=yes\nProvider=Nobody PPPoE\n",
         "the provider \"Nobody PPPoE\" is not offered for this base", "Provider"},
        {false, {}, "Password=Secret99\nLine=lan\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        StartAfresh();
        if (!c.listening) {
            devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "127.0.0.1");
            devlibs::SetEnvVar("VARNOX_BASE_PORT", "1");  // nothing listens there
        } else {
            ASSERT_TRUE(StartBase(c.base));
        }
        EXPECT_EQ(RunAnswers(c.answers), UnattendedFailed) << out.str();
        if (!c.listening) {
            // The security page offers only a retry, which would fail the same way: the run
            // stops with the message, shown once.
            const std::string message = "VARNOXに接続できませんでした。";
            EXPECT_EQ(failure, message);
            const std::string printed = out.str();
            const size_t shown = printed.find("!! " + message);
            EXPECT_NE(shown, std::string::npos) << printed;
            EXPECT_EQ(printed.find("!! " + message, shown + 1), std::string::npos) << printed;
            continue;
        }
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_EQ(result.Key, c.key) << failure;
        for (const std::string& command : base->ReadTranscript().LinesOfLastLogin())
            EXPECT_EQ(command.find("sys mode"), std::string::npos) << command;
    }
}

// On a base with a password the prompt takes AdminPassword, and the choices reach the
// base as given, also those that only the internal modem's own parameters take.
TEST_F(UnattendedTest, AnswersRegisterOnABaseWithAPassword) {
    struct Case {
        std::vector<std::string> base;
        std::string answers;
        std::vector<const char*> saved;
    };
    const Case cases[] = {
        {{"--modem", "none"},
         "Line=FTTH\nMode=Router\nDialup=No\n",
         {"mode=router2\n" /* the local router */, "wan22_mode=lan\n"}},
        {{},
         "Line=adsl\nInternalModem=Yes\nProvider=その他の事業者(任意指定)\nAtmName=Custom-1\nMethod=PPPoA\n"
         "Encapsulation=VC\nVCI=35\nVPI=8\n",
         {"adslmode=pppoa\n", "atm1_name=Custom-1\n", "atm1_vc=vcmulti\n", "atm1_upvci=35\n", "atm1_upvpi=8\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        StartAfresh();
        std::vector<std::string> options = c.base;
        options.insert(options.end(), {"--admin-password", "Right1"});
        ASSERT_TRUE(StartBase(options));
        ASSERT_EQ(RunAnswers("AdminPassword=Right1\n" + c.answers), UnattendedDone) << failure << "\n" << out.str();
        const std::string saved = ReadFile(TempDir() / "base" / "state");
        for (const char* setting : c.saved) EXPECT_NE(saved.find(setting), std::string::npos) << setting << saved;
        EXPECT_NE(out.str().find("== 設定が終了しました\n"), std::string::npos) << out.str();
    }
}

// No password the run handles (the new administrator password, the one the base already
// has, the installation's service password) appears in anything the run leaves behind or
// prints, with every trace on: the report log, the device library's trace, the base's
// transcript, the registry and status values, the output. Only the base's own saved
// configuration holds its password, as a real base's does, and the answers file it came from.
TEST_F(UnattendedTest, NoPasswordReachesALogTraceTranscriptOrOutput) {
    struct Case {
        std::vector<std::string> base;
        std::string answers;
        std::string secret;
    };
    const Case cases[] = {
        {{}, "Password=Hid3New9\nDeviceName=Office-1\nLine=FTTH\nMode=Router\nDialup=No\n", "Hid3New9"},
        {{"--admin-password", "Hid3Old7"}, "AdminPassword=Hid3Old7\nLine=FTTH\nMode=Router\nDialup=No\n", "Hid3Old7"},
    };
    const std::filesystem::path libraryTrace =
        support::BuildPath(VARNOX_BIN_DIR) / "QLNSYS.LOG";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret);
        StartAfresh();
        ASSERT_TRUE(StartBase(c.base));
        const auto answersFile = WriteAnswers(TempDir(), c.answers);
        std::string error;
        ASSERT_TRUE(LoadAnswers(answersFile.string().c_str(), answers, error)) << error;
        UnattendedRun run(answers, front, out);
        std::string arg0 = ProgramPath(), debug = "/debug";
        char* argv[] = {arg0.data(), debug.data(), nullptr};
        ASSERT_EQ(run.Run(2, argv), UnattendedDone) << run.Failure() << "\n" << out.str();

        std::vector<std::pair<std::string, std::string>> seen = {{"output", out.str()},
                                                                 {libraryTrace.string(), ReadFile(libraryTrace)}};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(TempDir())) {
            if (!entry.is_regular_file() || entry.path() == answersFile || entry.path() == base->StatePath()) continue;
            seen.emplace_back(entry.path().string(), ReadFile(entry.path()));
        }
        EXPECT_NE(ReadFile(TempDir() / "VxSysWiz.log"), "") << "the report log was not written";
        EXPECT_NE(ReadFile(libraryTrace), "") << "the library trace was not written";
        for (const auto& [where, text] : seen) {
            for (const std::string& secret : {c.secret, std::string("svcpw")})
                EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
        }
    }
}

}  // namespace
