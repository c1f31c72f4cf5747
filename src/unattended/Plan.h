// The runner's desired-state plan: what a registration with the answers would change on
// the base, from the settings the registration itself would send (RegistrationSettings)
// and what the base said of itself.
#pragma once

#include <string>
#include <vector>

#include "pages/RegistrationSettings.h"
#include "unattended/Answers.h"
#include "unattended/ProbedBase.h"
#include "unattended/RunReport.h"

// Reads what the probe does not (the WAN entry, the ATM entry with a modem) over a login
// of the runner's own into base. False, with the reason, when the base could not be read.
bool ReadPageSettings(ProbedBase& base, std::string& error);

// What the base says of the requested administrator password on a base that has one.
enum class PasswordCheck { NotAsked, Accepted, Refused };

// The requested password checked with a login "Admin" (nothing sent); NotAsked when no
// Password was given or the base has no administrator password. A login that failed for
// another reason than a refusal: false, with the reason.
bool CheckRequestedPassword(const UnattendedAnswers& answers, const ProbedBase& base, PasswordCheck& check,
                            std::string& error);

// Every setting that would change, in the order the registration sends them; the
// settings the pages cannot change on this base (password and name on a base with an
// administrator password) marked with the reason. The answers name the keys.
std::vector<PlannedChange> PlanChanges(const ProbedBase& base, const std::vector<RegistrationSetting>& settings,
                                       const UnattendedAnswers& answers, PasswordCheck password);

// The first change the pages cannot make, or nullptr.
const PlannedChange* FirstCannot(const std::vector<PlannedChange>& changes);
