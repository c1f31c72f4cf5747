// Provider presets for the internal ADSL modem, read from the profile file VARNOX.INI.
#pragma once

// Fills WizardState.AdslProfiles from the file at WizardState.IniPath: one record per
// section in file order (the "VARNOX" section excepted), at most 30, the rest zero.
// Returns 1 when the file has at least one section, else 0.
int LoadAdslProfiles();
