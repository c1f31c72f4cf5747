// Step 4: the mode page. From the line and what the base reported it offers the
// operation modes that make sense, records the choice and leads to the internal modem's
// parameters or straight to the confirmation page.
#pragma once

#include <cstdint>

#include "app/PageFrame.h"

class TfrmModeSelect : public WizardPage {
public:
    TfrmModeSelect();

    // Panel for an ADSL line.
    ui::Panel& pnlModeADSL;
    ui::RadioButton& optModemYes;
    ui::Label& lblModemYes;
    ui::RadioButton& optModemNo;
    ui::Label& lblModemNo;
    ui::Panel& pnlModemNo;  // the external modem's settings
    ui::Label& lblModemBridge;
    ui::RadioButton& optADSLPPPoE;
    ui::Label& lblModemRouter;
    ui::RadioButton& optADSLLocal;
    ui::Button& btnADSLAirHub;
    // Panel for CATV, FTTH and LAN lines.
    ui::Panel& pnlModeOther;
    ui::RadioButton& optOtherPPPoE;
    ui::Label& lblOtherPPPoE;
    ui::RadioButton& optOtherLocal;
    ui::Label& lblOtherLocal;
    ui::CheckBox& chkUseDialup;

    void FormCreate();
    void FormShow();
    void optModemYesClick();
    void optModemNoClick();
    void btnADSLAirHubClick();
    void btnNextClick();

private:
    void ShowAdslPanel();
    void ShowOtherPanel(int32_t line);
    void ShowUnknownLine();
};

extern TfrmModeSelect* frmModeSelect;

// 1 until the ADSL panel's preselection has been made; never set back by the program.
extern int32_t AdslDefaultsPending;
// 1 until the FTTH preselection has been made; never set back by the program.
extern int32_t FtthDefaultPending;
