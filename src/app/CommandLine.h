// The wizard's command line: the option table, read argument by argument, and the
// program's directory, named by the entry point or taken from argument 0.
#pragma once

#include <cstddef>

// Each argument is examined in a work buffer of this size; longer ones are cut.
constexpr size_t ArgumentBufferSize = 640;

// A decimal number as the options write it: leading blanks skipped, an optional sign,
// digits up to the first other character; no digits give 0. Values beyond 32 bits are
// held at the nearest limit.
int ReadOptionNumber(const char* text);

// Applies one argument to WizardState (the first row of the option table that matches
// decides; unknown arguments are ignored).
void ApplyCommandLineArgument(const char* argument);
// Applies arguments 1 to argc - 1 in order, so that a later one wins.
void ApplyCommandLine(int argc, char** argv);

// ProgramDir = the directory part of the program's path, with its trailing separator
// (the running executable's directory when the path names none).
void SetProgramDir(const char* programPath);
// ProgramDir = the directory the entry point names, with a trailing separator added in
// the directory's own style when it has none.
void UseProgramDir(const char* directory);
// IniPath = ProgramDir, one separator, the profile file's name.
void FormIniPath();
