// Step 5: the internal ADSL modem's parameters (setting name, method, encapsulation,
// VCI and VPI), offered from the provider profiles that suit the base's modem, or
// entered freely.
#pragma once

#include <cstdint>
#include <string>

#include "app/PageFrame.h"

// The internal modem's connection method and ATM encapsulation.
enum class AtmMethod { Pppoa, Pppoe };
enum class AtmEncapsulation { Llc, Vc };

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

public:
    // For a program acting as the user. Each returns false when the user could not do it.
    // Picks the provider entry of that name from the list (which fills in its
    // parameters); an entry already picked is left alone, so what was typed stays.
    bool ChooseProvider(const std::string& name);
    bool EnterSettingName(const std::string& name);
    bool ChooseMethod(AtmMethod method);
    bool ChooseEncapsulation(AtmEncapsulation encapsulation);
    // The PVC values as typed; the page checks them on Next.
    bool EnterVci(const std::string& vci);
    bool EnterVpi(const std::string& vpi);
};

extern TfrmATMSelect* frmATMSelect;

// The list's last entry, for a provider without a profile.
extern const char* const OtherProviderEntry;

