// The program's entry and exit: one running copy only, the invisible host window whose
// creation does the start-up and whose closing shuts everything down.
#pragma once

#include <string>

#include "ui/Form.h"
#include "ui/FrontEnd.h"

// The name of the single-instance lock.
constexpr const char* InstanceMutexName = "VARNOX Basic Setting";

// The host window: the application's main window, never seen. Closing it ends the
// program.
// Makes (or finds) the page the wizard opens with. The entry point names it, so that the
// shell knows no page.
using FirstPageFn = ui::Form& (*)();

class TfrmInstParent : public ui::Form {
public:
    TfrmInstParent(int argc, char** argv, FirstPageFn firstPage, std::string programDir = {});

    // The start-up proper.
    void FormCreate();
    // The shut-down.
    void FormClose(ui::CloseAction& action);

private:
    bool StartUp();
    // A start-up that cannot go on: message, libraries unloaded, application ended.
    void StopStartUp(const std::string& message);
    // Both libraries unloaded, the window minimised, the application ended.
    void ReleaseAndEnd();
    void MakeInert();
    void PlaceAndShowStartPage();

    int argc_;
    char** argv_;
    FirstPageFn firstPage_;
    std::string programDir_;
};

extern TfrmInstParent* frmInstParent;

// What RunWizard returns; the programs make it their exit code.
enum WizardExit : int {
    WizardEnded = 0,           // the wizard ended (finished, cancelled or stopped with a message)
    WizardAlreadyRunning = 1,  // another copy runs: the user was told, that copy came forward
    WizardFailed = 3,          // an exception escaped the start-up or the message loop
};

// The whole program with the given front-end. An exception that escapes the start-up or
// the message loop (a handler's exception is shown by the loop, which goes on) is shown
// in the error box and its one-line reason goes to standard error: WizardFailed.
// programDir is the directory the wizard treats as its own; empty takes the directory of
// argument 0, as the Windows program's full path gives it. singleInstance: one wizard per
// user session (the desktop program); the unattended runner guards each base instead.
int RunWizard(int argc, char** argv, ui::FrontEnd& frontEnd, FirstPageFn firstPage, const std::string& programDir = {},
              bool singleInstance = true);

// Puts the application shell back as a fresh process has it: every window destroyed,
// page slots and busy window forgotten, the wizard record at its initial values, no
// base operation under way. For tests and repeated unattended runs in one process.
void ResetApplicationShell();
