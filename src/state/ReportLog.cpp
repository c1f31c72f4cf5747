#include "state/ReportLog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "state/WizardState.h"

const char ReportHeadingReceived[] = "<\x83\x66\x81\x5B\x83\x5E\x8E\xF3\x90\x4D>\r\n";

namespace {

template <size_t N>
std::string_view HeldText(const char (&field)[N]) {
    return std::string_view(field, static_cast<size_t>(std::find(field, field + N, '\0') - field));
}

// The base echoes every command, so the password command's reply carries the new
// password in clear; the login and service passwords must not reach the file either.
std::vector<std::string_view> SecretsHeld() {
    std::vector<std::string_view> secrets = {
        HeldText(WizardState.NewPassword),
        HeldText(WizardState.LoginPassword),
        HeldText(WizardState.ServiceAccount.Id),
        HeldText(WizardState.ServiceAccount.Password),
    };
    std::erase_if(secrets, [](std::string_view s) { return s.empty(); });
    return secrets;
}

std::string& LogName() {
    static std::string name = AppStrings[AppLogFile];
    return name;
}

void WriteEntry(std::string_view first, std::string_view second) {
    if (platform::AppendExclusive(LogName().c_str(), first, second)) return;
    // Another program holding the file, or no right to write it: the entry must not just
    // vanish from a debug run.
    platform::DebugOutput(std::string("report log entry lost: ") + std::string(first) + std::string(second));
}

}  // namespace

void SetReportLogName(std::string name) { LogName() = name.empty() ? AppStrings[AppLogFile] : std::move(name); }

const std::string& ReportLogName() { return LogName(); }

std::string MaskSecrets(std::string_view entry) {
    // Occurrences are searched in the unmasked entry, at every position, so overlapping
    // occurrences and secrets that contain one another are all covered.
    std::vector<bool> hidden(entry.size(), false);
    for (std::string_view secret : SecretsHeld()) {
        for (size_t at = entry.find(secret); at != std::string_view::npos;
             at = entry.find(secret, at + 1)) {
            std::fill_n(hidden.begin() + static_cast<std::ptrdiff_t>(at), secret.size(), true);
        }
    }
    std::string masked(entry);
    for (size_t i = 0; i < masked.size(); ++i) {
        if (hidden[i]) masked[i] = '*';
    }
    return masked;
}

void AppendReport(const char* first, const char* second) {
    std::string_view head = first ? first : "";
    std::string_view body = second ? second : "";
    // Masked as one text, so that a secret running across the two parts is caught too.
    std::string entry = MaskSecrets(std::string(head) + std::string(body));
    WriteEntry(std::string_view(entry).substr(0, head.size()),
               std::string_view(entry).substr(head.size()));
}

void TraceIgnoredFailure(const char* what) {
    if (WizardState.DebugMode != 1 || !what) return;
    AppendReport("[ignored] ", (std::string(what) + "\r\n").c_str());
}

void WriteReportStartLine(const platform::LocalTime& time) {
    std::string when = platform::FormatLocalTime(time, platform::TimePattern::ReportLog);
    char line[160];
    std::snprintf(line, sizeof line,
                  "\r\n-------- Report Log Start [OSType:%02d] (%s) --------\r\n",
                  static_cast<int>(WizardState.OsType), when.c_str());
    // Written unmasked: the line holds only the system code and the time.
    WriteEntry({}, line);
}

void WriteReportStartLine() {
    WriteReportStartLine(platform::NowLocal());
}
