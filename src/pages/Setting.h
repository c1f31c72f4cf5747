// Step 6: the confirmation page. It sums up what is about to be registered on the base
// and, behind its execute button, runs the registration itself (Registration.cpp), which
// turns the same page area into a list of stages and a progress bar.
#pragma once

#include <string>
#include <vector>

#include "app/PageFrame.h"

class TfrmSetting : public WizardPage {
public:
    TfrmSetting();

    ui::Panel& pnlConfirm;
    ui::Memo& mmConfirm;
    ui::Panel& pnlSetting;
    ui::ListBox& lstSetting;
    ui::ProgressBar& pbarSetting;

    void FormCreate();
    void FormShow();
    // The registration sequence (Registration.cpp).
    void btnNextClick();
    // Back from the progress layout to the confirmation layout, all buttons enabled.
    void RestoreConfirmView();

private:
    // Registration.cpp: the end page takes this page's place.
    void ShowEndPage();

public:
    // For a program acting as the user: the registration's progress, one line per stage
    // begun, emptied when a registration starts. The lines change inside the execute
    // click, so a watcher follows the list's Items changes through the front-end.
    const ui::ListBox& ProgressList() const { return lstSetting; }
    const std::vector<std::string>& ProgressLines() const { return lstSetting.Items(); }
};

extern TfrmSetting* frmSetting;

// The summary shown in mmConfirm, built from the wizard state as Shift-JIS bytes (so that
// a full-width character takes two of the fixed-pitch columns) in a 4096-byte buffer.
std::string BuildConfirmSummary();
