// The debug report log "VxSysWiz.log" in the current directory (the program's).
#pragma once

// Appends one entry: the first text, then the second, either may be empty. The file is
// opened with no sharing for each entry and closed again; an entry that cannot be
// written is lost silently. Callers test WizardState.DebugMode themselves.
// Every secret the program holds (the new administrator password, the login password,
// the service password) is masked in the entry before it is written.
void AppendReport(const char* first, const char* second);

// The run's start line, with OsType and the local date and time.
void WriteReportStartLine();
