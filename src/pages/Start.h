// Step 1: the start page. Introduces the wizard and lists the steps that follow;
// start-up creates and shows it.
#pragma once

#include "app/PageFrame.h"

class TfrmStart : public WizardPage {
public:
    TfrmStart();

    void FormCreate();
    void FormShow();
    void btnNextClick();
};

extern TfrmStart* frmStart;

// The page the wizard opens with (created on first use): what the entry points hand to
// RunWizard.
ui::Form& StartPage();
