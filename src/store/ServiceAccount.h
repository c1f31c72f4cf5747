// The installation's service login for the base.
#pragma once

#include <string>

// Reads the service account from the "VARNOX" section of the profile file
// (WizardState.IniPath), keys "ServiceId" and "ServicePassword", into
// WizardState.ServiceAccount, in the scrambled form the device access library takes.
// Returns 1 when both are present and fit; otherwise the account is left empty and 0
// is returned. The values are never logged or shown.
int LoadServiceAccount();

// Why the installation's service account cannot be used, most basic first.
enum class ServiceAccountTrouble {
    None,          // both values read
    FileMissing,   // no profile file where the wizard looks
    NotAFile,      // a directory, a pipe, a device
    Unreadable,    // no permission, locked by another program, too large
    NoId,          // ServiceId missing or empty
    NoPassword,    // ServicePassword missing or empty
    NoAccount,     // both missing or empty (as the packages ship the file)
    TooLong,       // a value longer than the library takes: not a scrambled account
};

// Reads the account afresh (the file may have been mended since the last look) as
// LoadServiceAccount does, and tells what stands in the way when it cannot be used.
ServiceAccountTrouble ReloadServiceAccount();

// The message for the user (UTF-8): the file by its path, what is wrong with it, and how
// the installation's administrator fills the account in. Empty for None.
std::string ServiceAccountTroubleText(ServiceAccountTrouble trouble);
