#include "app/Parent.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/PageFrame.h"
#include "app/Splash.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "link/LinkHost.h"
#include "link/StatusValues.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/ReportLog.h"
#include "state/WizardState.h"
#include "store/Registry.h"
#include "store/ServiceAccount.h"
#include "ui/Application.h"
#include "ui/Layout.h"

TfrmInstParent* frmInstParent = nullptr;

namespace {

// Lets the device library close its connection before the status library is bound.
constexpr uint32_t BindPauseMs = 500;

void ShowStopMessage(const std::string& text) {
    ui::App().MessageBox(text, AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok);
}

// The program cannot go on: the reason on standard error, for whoever started it, and in
// the error box, for the user at the desktop.
void ReportFailure(const std::string& reason) {
    // The program's file name (ours, ASCII) after the last separator; the path may be
    // Shift-JIS, which std::filesystem would read in another code page.
    const std::string self = platform::ExecutablePath();
    std::cerr << self.substr(self.find_last_of("/\\") + 1) << ": " << reason << std::endl;
    try {
        ui::App().ShowException(reason);
    } catch (...) {
        // The front-end itself failed: standard error has it.
    }
}

// Inside the screen (and not at its very edge) the requested place is taken, else the
// page is centred in the work area on that axis. Showing the page then moves it, as
// little as it takes, inside the work area.
int PlaceOnAxis(int requested, int screen, int areaStart, int areaSize, int size) {
    if (requested > 0 && requested < screen) return requested;
    return areaStart + (areaSize - size) / 2;
}

}  // namespace

TfrmInstParent::TfrmInstParent(int argc, char** argv, FirstPageFn firstPage, std::string programDir)
    : ui::Form("frmInstParent"), argc_(argc), argv_(argv), firstPage_(firstPage), programDir_(std::move(programDir)) {
    // Known before the start-up runs, so that a shut-down requested during it (the
    // cancel question on the busy window) finds the host to close.
    frmInstParent = this;
    ui::BuildForm(*this, "frmInstParent");  // borderless, no controls
    OnCreate = [this] { FormCreate(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

void TfrmInstParent::FormCreate() {
    // The busy window processes messages: a Yes to the cancel question meanwhile waits
    // until the libraries are no longer being set up.
    BaseOperation operation;
    ShowBusy("ウィザードを起動しています。");
    SetBusyStatus("初期化");
    if (!StartUp()) return;
    PlaceAndShowStartPage();
    HideBusy();
}

bool TfrmInstParent::StartUp() {
    WizardStateRecord& state = WizardState;
    if (programDir_.empty())
        SetProgramDir(argc_ > 0 ? argv_[0] : "");
    else
        UseProgramDir(programDir_.c_str());
    platform::SetCurrentDir(state.ProgramDir);  // a failure leaves the directory as it is

    const char* const loadFailed = "%sのロードに失敗しました。実行を中止します。";
    if (!BindDeviceLibrary(1)) {
        StopStartUp(FillIn(loadFailed, {AppStrings[AppDeviceLibrary]}));
        return false;
    }
    platform::SleepMs(BindPauseMs);
    if (!BindStatusLibrary(1)) {
        StopStartUp(FillIn(loadFailed, {AppStrings[AppStatusLibrary]}));
        return false;
    }
    state.OsType = DeviceLibraryOsType();
    if (state.OsType == 0 || state.OsType == 99) {
        StopStartUp("非対応のOSです。実行を中止します。");
        return false;
    }

    state.NoDeviceMode = 0;
    state.DebugMode = 0;
    state.BaseTypeOverride = -1;
    state.ModemTypeOverride = -1;
    state.AfterInstall = 1;
    state.WindowTop = 0;
    state.WindowLeft = 0;
    state.PageHistory.Depth = 0;
    state.SetupStage = ReadWizardProgress();
    ApplyCommandLine(argc_, argv_);
    if (state.DebugMode == 1) {
        WriteReportStartLine();
        TraceDeviceLibrary();
    }
    ReadDialupChoice(&state.UseDialup);
    state.LineType = ReadSavedLineType();
    FormIniPath();
    // The service login is a setting of the installation, kept beside the profiles.
    LoadServiceAccount();
    MakeInert();
    return true;
}

void TfrmInstParent::StopStartUp(const std::string& message) {
    ShowStopMessage(message);  // while the busy window is still up
    HideBusy();
    ReleaseAndEnd();
}

void TfrmInstParent::ReleaseAndEnd() {
    // The windows go first: the libraries' pause after quitting is no business of the
    // user's.
    const std::vector<ui::Form*> forms = ui::App().Forms();
    for (ui::Form* form : forms)
        if (form != this) form->Hide();
    BindDeviceLibrary(0);  // tells the library to quit and gives it its pause
    BindStatusLibrary(0);
    SetWindowState(ui::WindowState::Minimized);
    ui::App().Terminate();
}

void TfrmInstParent::MakeInert() {
    SetCaption(AppStrings[AppTitle]);
    SetBounds({0, ui::App().ScreenHeight(), 0, 0});
    Hide();
    SetEnabled(false);
}

void TfrmInstParent::PlaceAndShowStartPage() {
    ui::Form& page = firstPage_();
    const ui::Size screen = ui::App().ScreenSize();
    const ui::Rect area = ui::App().WorkArea();
    const ui::Rect outer = page.Bounds();
    page.SetLeft(PlaceOnAxis(WizardState.WindowLeft, screen.Width, area.Left, area.Width, outer.Width));
    page.SetTop(PlaceOnAxis(WizardState.WindowTop, screen.Height, area.Top, area.Height, outer.Height));
    page.Show();
    page.Repaint();
}

void TfrmInstParent::FormClose(ui::CloseAction& action) {
    ReleaseAndEnd();
    action = ui::CloseAction::Minimize;
}

int RunWizard(int argc, char** argv, ui::FrontEnd& frontEnd, FirstPageFn firstPage, const std::string& programDir,
              bool singleInstance) {
    ui::Application& app = ui::App();
    app.SetFrontEnd(&frontEnd);
    platform::InstanceLock* lock = nullptr;
    int exit = WizardEnded;
    // From the first message on, the front-end may fail, the second copy's message too.
    try {
        const char* title = AppStrings[AppTitle];
        if (singleInstance) lock = platform::AcquireInstanceLock(InstanceMutexName);
        if (singleInstance && !lock) {
            ShowStopMessage(FillIn("%sは現在実行中です。", {title}));
            platform::BringWindowToFrontByTitle(title);
            return WizardAlreadyRunning;
        }
        app.SetShowHint(false);  // hints appear only in each page's hint bar
        app.SetTitle(title);
        RegisterLinkHost();
        frmInstParent = &app.CreateForm<TfrmInstParent>(argc, argv, firstPage, programDir);
        app.SetMainForm(frmInstParent);
        app.Run();
    } catch (...) {
        exit = WizardFailed;
        ReportFailure(ui::ExceptionReason(std::current_exception()));
    }
    // Whatever ended the run: nothing left bound (a library busy with an open is left to
    // the open's thread, which closes what it opened).
    BindDeviceLibrary(0);
    BindStatusLibrary(0);
    SetLinkHost(nullptr);
    if (lock) platform::ReleaseInstanceLock(lock);
    if (LinkTransport().Opening()) {
        // An open given up is still inside the library: the process ends here, without
        // the static destructors that could pull the library's state from under it.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(exit);
    }
    return exit;
}

void ResetApplicationShell() {
    ui::App().Reset();
    frmInstParent = nullptr;
    frmSplash = nullptr;
    ForgetPages();
    BaseOperation::Reset();
    ResetWizardState();
}
