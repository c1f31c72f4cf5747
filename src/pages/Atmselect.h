// Step 5: the internal ADSL modem's parameters (setting name, method, encapsulation,
// VCI and VPI), offered from the provider profiles that suit the base's modem, or
// entered freely.
#pragma once

#include <cstdint>
#include <string>

#include "app/PageFrame.h"

class TfrmATMSelect : public WizardPage {
public:
    TfrmATMSelect();

    ui::Panel& pnlATMSelect;
    ui::Label& lblSelect;
    ui::ComboBox& cmbSelect;
    ui::Label& lblName;
    ui::Edit& txtName;
    ui::Label& lblSysMode;
    ui::Panel& pnlSysMode;
    ui::RadioButton& optPPPoA;
    ui::RadioButton& optPPPoE;
    ui::Label& lblCapsule;
    ui::Panel& pnlCapsule;
    ui::RadioButton& optLLC;
    ui::RadioButton& optVC;
    ui::Label& lblVCINum;
    ui::Edit& txtVCINum;
    ui::Label& lblVPINum;
    ui::Edit& txtVPINum;

    void FormCreate();
    void FormShow();
    void cmbSelectChange();
    void btnNextClick();

private:
    void FillProviderList();
    void FillFromProfile(const std::string& name);
    void FillOtherProviderDefaults();
    // Runs the checks in order; the first failure is reported and ends them.
    bool ChoicesValid(int32_t& vci, int32_t& vpi);
    // Shows the message, moves the focus to field when given; always false.
    bool Refuse(const char* message, ui::Edit* field);
    // Reads the field as an integer within [low, high] into out, or reports why not.
    bool CheckedNumber(ui::Edit& field, int low, int high, const char* missing, const char* outOfRange,
                       int32_t& out);
};

extern TfrmATMSelect* frmATMSelect;

// The list's last entry, for a provider without a profile.
extern const char* const OtherProviderEntry;

