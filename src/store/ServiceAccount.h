// The installation's service login for the base.
#pragma once

// Reads the service account from the "VARNOX" section of the profile file
// (WizardState.IniPath), keys "ServiceId" and "ServicePassword", into
// WizardState.ServiceAccount, in the scrambled form the device access library takes.
// Returns 1 when both are present and fit; otherwise the account is left empty and 0
// is returned. The values are never logged or shown.
int LoadServiceAccount();
