// Step 4: the mode page. From the line and what the base reported it offers the
// operation modes that make sense, records the choice and leads to the internal modem's
// parameters or straight to the confirmation page.
#pragma once

#include <cstdint>

#include "app/PageFrame.h"

// How the base reaches the Internet without its internal modem: PPPoE on the base, or
// as a local router behind a modem (or line) that connects by itself.
enum class ModeChoice { Pppoe, Router };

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

public:
    // For a program acting as the user.
    // The ADSL layout: internal or external modem first, the mode for the external one.
    bool OffersModemChoice() const;
    // Checks the internal modem (true) or the external one (false).
    bool UseInternalModem(bool internal);
    // The external modem is checked: its mode options apply.
    bool ExternalModemChosen() const;
    // Checks the mode's option on the layout showing (the external modem's on the ADSL
    // one). False when it is neither checked nor can be, such as PPPoE on a LAN line.
    bool ChooseMode(ModeChoice mode);
    // Sets the dial-up box. False when it stays otherwise (disabled on this base).
    bool UseDialup(bool dialup);
};

extern TfrmModeSelect* frmModeSelect;

// 1 until the ADSL panel's preselection has been made; never set back by the program.
extern int32_t AdslDefaultsPending;
// 1 until the FTTH preselection has been made; never set back by the program.
extern int32_t FtthDefaultPending;
