// Step 3: the line page. The user states which kind of Internet line the base is
// connected to; the mode page builds its layout from the answer.
#pragma once

#include "app/PageFrame.h"

// The kinds of line, in the order of the page's options and of WizardState.LineType.
enum class LineChoice { Adsl = 0, Catv = 1, Ftth = 2, Lan = 3 };

class TfrmLineSelect : public WizardPage {
public:
    TfrmLineSelect();

    ui::Panel& pnlMode;
    ui::RadioButton& optLineADSL;
    ui::Label& lblLineADSL;
    ui::RadioButton& optLineCATV;
    ui::Label& lblLineCATV;
    ui::RadioButton& optLineFTTH;
    ui::Label& lblLineFTTH;
    ui::RadioButton& optLineLAN;
    ui::Label& lblLineLAN;

    void FormCreate();
    void FormShow();
    void btnNextClick();

private:
    // The options in LineType order: 0 ADSL, 1 CATV, 2 FTTH, 3 LAN.
    ui::RadioButton* LineOptions[4];

public:
    // For a program acting as the user: checks the line's option. False when it is
    // neither checked nor can be.
    bool ChooseLine(LineChoice line);
};

extern TfrmLineSelect* frmLineSelect;
