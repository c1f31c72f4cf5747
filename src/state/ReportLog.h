// The debug report log "VxSysWiz.log" in the current directory (the program's).
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

// Heading of every reply entry, "<データ受信>\r\n" in Shift-JIS.
extern const char ReportHeadingReceived[];

// The report log's file name, relative to the current directory; by default
// AppStrings[AppLogFile]. Runs working on different bases at once each name their own.
void SetReportLogName(std::string name);
const std::string& ReportLogName();

// Appends one entry: the first text, then the second, either may be empty. The file is
// opened with no sharing for each entry and closed again; an entry that cannot be
// written is lost to the log and goes to the debug output instead (platform
// DebugOutput, masked like the log). Callers test WizardState.DebugMode themselves.
// Every secret the program holds (the new administrator password, the login password,
// the service account) is masked in the entry before it is written: each byte of each
// occurrence becomes '*', everything else is written byte for byte.
void AppendReport(const char* first, const char* second);

// A failure the program goes on without, because carrying on is the right thing (a
// clock the base did not take, a value a library did not store). In debug mode it is
// written to the report log as "[ignored] what"; otherwise nothing happens.
void TraceIgnoredFailure(const char* what);

// The run's start line, with OsType and the local date and time (now, or the given one).
void WriteReportStartLine();
void WriteReportStartLine(const platform::LocalTime& time);

// The entry as AppendReport writes it, with the secrets masked.
std::string MaskSecrets(std::string_view entry);
