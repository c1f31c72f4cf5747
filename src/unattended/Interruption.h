// A stop request from outside (SIGINT, SIGTERM, SIGHUP; Ctrl+C, Ctrl+Break or the
// console closed on Windows; standard output closed by its reader) is the runner's
// close request: it is carried out the way the desktop wizard carries out the user's.
// Before the registration logs in, the run stops at the next safe point with the
// connection closed and nothing sent; from the login to the saving of the settings it
// is held (the base must not be left with a new password and name that are not saved);
// during the restart wait it stops.
#pragma once

#include <string>

// Installs the handlers (platform::CatchInterruptions). First thing of the program.
void CatchRunnerInterruptions();
// True once a stop was requested or standard output was closed.
bool RunnerInterrupted();
// The exit code of an interrupted run: 128 + the signal (130 SIGINT, 143 SIGTERM, 129
// SIGHUP, 141 standard output closed), as shells report a program a signal ended.
int InterruptedExitCode();

// The wait for the base (link/BaseWait.h) before anything of the wizard is up, given
// up at a stop request (false, "interrupted").
bool WaitForBaseUnlessInterrupted(int seconds, std::string& reason);
