// Step 7: the end page, reached after a successful registration. Its finish button
// records this wizard as finished in the status library, hands over the line type and
// ends the program.
#pragma once

#include "app/PageFrame.h"

class TfrmEnd : public WizardPage {
public:
    TfrmEnd();

    void FormCreate();
    void FormShow();
    void btnNextClick();

private:
    bool finishing_ = false;
};

extern TfrmEnd* frmEnd;
