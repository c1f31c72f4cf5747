// Waiting for a base that is not there yet: a bench plugs in the next base after the
// unattended runner has started.
#pragma once

#include <string>

// Time between two attempts to reach the base: a base that is being plugged in or is
// still starting is asked about once a second, no more.
constexpr int BaseWaitIntervalMs = 1000;

// Asks the device library (loaded from the current directory or beside the program, as
// the wizard loads it) whether the base answers at the address the wizard will use,
// until it does or seconds have passed. The library only connects and waits for the
// login prompt: nothing is logged in and no command is sent. False, with the reason,
// when the time passed or the library could not be used, or when the link's host asks
// to stop (LinkHost::StopRequested, between two attempts).
bool WaitForBase(int seconds, std::string& reason);
