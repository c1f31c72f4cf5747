#include "app/Splash.h"

#include <string>

#include "app/PageFrame.h"
#include "link/LinkHost.h"
#include "link/Wait.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "ui/Application.h"
#include "ui/Layout.h"

TfrmSplash* frmSplash = nullptr;

namespace {

constexpr const char* WaitRequest = "\n少しお待ちください。";

ui::Form& BuiltSplash(ui::Form& form) {
    // The layout is compiled in; without it Get below reports the missing control.
    ui::BuildForm(form, "frmSplash");
    return form;
}

class WizardLinkHost final : public LinkHost {
public:
    void ShowBusy(const char* notice) override { ::ShowBusy(notice ? notice : ""); }
    void SetBusyStatus(const char* status) override { ::SetBusyStatus(status ? status : ""); }
    void HideBusy() override { ::HideBusy(); }
    void SetWaitCursor(bool wait) override {
        ui::App().SetCursor(wait ? ui::Cursor::Hourglass : ui::Cursor::Arrow);
    }
    // While a command waits: the windows repaint, the close request is answered (the
    // cancel question), the user's clicks and keys are held by the operation. After a
    // Yes the command is given up: the operation ends at its next step, closing what it
    // opened.
    int CommandWaitIntervalMs() const override { return BusyMessageIntervalMs; }
    bool WhileCommandWaits() override {
        ui::App().ProcessMessages();
        return !BaseOperation::ShutdownRequested();
    }
    // After a Yes no new connection is opened: the wizard ends as soon as the running
    // step lets go.
    bool StopRequested() const override { return BaseOperation::ShutdownRequested(); }
    // The user has chosen to end the wizard: the step given up for it is no failure to
    // tell about.
    void ShowFailure(const char* text) override {
        if (BaseOperation::ShutdownRequested()) return;
        ui::App().MessageBox(text ? text : "", AppStrings[AppTitle], ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    }
};

WizardLinkHost linkHost;

}  // namespace

TfrmSplash::TfrmSplash()
    : ui::Form("frmSplash"),
      imgIcon(BuiltSplash(*this).Get<ui::Image>("imgIcon")),
      lblNotice(Get<ui::Label>("lblNotice")),
      bvlStat(Get<ui::Bevel>("bvlStat")),
      lblStat(Get<ui::Label>("lblStat")) {
    SetPosition(ui::FormPosition::ScreenCenter);
    // Closing the busy window is a request to end the wizard; the window itself stays.
    OnCloseQuery = [](bool& canClose) {
        canClose = false;
        ConfirmCancel();
    };
}

void ShowBusy(std::string_view notice) {
    ui::Application& app = ui::App();
    if (!frmSplash) {
        ui::Form* mainForm = app.MainForm();
        frmSplash = &app.CreateForm<TfrmSplash>();
        app.SetMainForm(mainForm);  // owned by the application, never its main window
        frmSplash->SetCaption(AppStrings[AppTitle]);
        // Above the page it belongs to, also when the user clicks that page meanwhile;
        // at start-up there is none yet.
        frmSplash->SetOwner(app.OwnerFormFor(nullptr));
        frmSplash->lblNotice.SetCaption(std::string(notice) + WaitRequest);
        frmSplash->Show();
        app.ProcessMessages();
    }
    app.SetCursor(ui::Cursor::Hourglass);
}

void SetBusyStatus(std::string_view status) {
    if (!frmSplash) return;
    frmSplash->lblStat.SetCaption(status);
    ui::App().ProcessMessages();
}

void HideBusy() {
    ui::App().SetCursor(ui::Cursor::Arrow);
    if (!frmSplash) return;
    TfrmSplash* going = frmSplash;
    frmSplash = nullptr;
    ui::App().DestroyForm(*going);
}

void WaitPumping(uint32_t durationMs) {
    if (durationMs == 0) return;
    // The link's wait, at its interval: the whole time, whatever is answered meanwhile.
    WaitFor wait;
    wait.limitMs = durationMs;
    wait.whileWaiting = [] {
        ui::App().ProcessMessages();
        return true;
    };
    WaitAnswering(wait);
}

void RegisterLinkHost() { SetLinkHost(&linkHost); }
