// Step 2: the security page. Its first showing runs the login probe and lays the page
// out by the outcome: new administrator password and device name while none is set,
// a note when one is, and what to check (with a retry button) when the base was not
// reachable.
#pragma once

#include <cstdint>
#include <string>

#include "app/PageFrame.h"

// The probe's outcome as the link tells it (link/Discovery.h, link/BaseLink.h); those who
// ask the page for it include them.
enum class ProbeStage;
enum ConnectResult : int;

class TfrmBaseSecurity : public WizardPage {
public:
    TfrmBaseSecurity();

    ui::Panel& pnlSecurity;
    ui::Label& lblPW;
    ui::Edit& txtPW;
    ui::Label& lblNoticePW;
    ui::Label& lblName;
    ui::Edit& txtName;
    ui::Label& lblNoticeName;

    void FormCreate();
    void FormShow();
    void btnNextClick();
    // Lays the page out for WizardState.SecurityState.
    void ShowSecurityState();
    // The login probe, run as a base operation; what it found goes into the record. The
    // installation's service account is read afresh first: without one no login is
    // tried, the user is told what the installation lacks, and the probe counts as failed.
    void ProbeBase();

private:
    // Checks the two fields in order; on a failure shows its message, moves the focus
    // and returns false.
    bool InputsValid();
    void Refuse(const char* message, ui::Edit& field);
    void GoToLinePage();

    // The last probe tried no login: the service account could not be used.
    bool lacksServiceAccount_ = false;
    ProbeStage probeFailedAt_{};  // ProbeStage::None
    ConnectResult probeLogin_{};  // ConnectOk

public:
    // For a program acting as the user.
    // The base was not reachable: the forward button retries the search.
    bool OffersRetry() const;
    // The last probe tried no login: the installation's service account cannot be used.
    // The message shown says why; the runner ends with it as a fault of the installation.
    bool LacksServiceAccount() const { return lacksServiceAccount_; }
    // Where the last probe failed and the failed login's result: the page shows one
    // message for every failed service login, a program may need to know which it was.
    ProbeStage ProbeFailedAt() const { return probeFailedAt_; }
    ConnectResult ProbeLogin() const { return probeLogin_; }
    // The base has no administrator password yet: the page asks for one and a name.
    bool AsksForNewAccount() const;
    // Types the new administrator password and, unless empty, the device name (empty
    // keeps the name the base reported). False when a field cannot be typed into.
    bool EnterNewAccount(const std::string& password, const std::string& deviceName);
};

extern TfrmBaseSecurity* frmBaseSecurity;

// 1 until the first showing has probed the base; never set back by the program.
extern int32_t ProbePending;
