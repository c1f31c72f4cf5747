// vxsyswiz-cli [--answers FILE|-]... [--json] [--inspect|--plan|--if-changed] [--wait-for-base SECONDS]
//              [--program-dir DIR] [wizard options...]
//
// Runs the set-up wizard without a window: the pages are driven from the answers, and
// what a user would read (page headlines, progress lines, messages) is printed, as text
// or as JSON lines. Exit code 0 after a successful registration (or inspection).
#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#ifdef _WIN32
#include "platform/win32/Utf16.h"
#endif
#include "ui/headless/HeadlessFrontEnd.h"
#include "unattended/BaseLock.h"
#include "unattended/Interruption.h"
#include "unattended/Unattended.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: vxsyswiz-cli --answers FILE|- [--answers FILE|-]... [--json] [--wait-for-base SECONDS]\n"
           "                    [--program-dir DIR] [wizard options...]\n"
           "       vxsyswiz-cli --inspect [--answers FILE|-]... [--json] [--wait-for-base SECONDS]\n"
           "                    [--program-dir DIR] [wizard options...]\n"
           "       vxsyswiz-cli --plan [--answers FILE|-]... [--json] [--wait-for-base SECONDS]\n"
           "                    [--program-dir DIR] [wizard options...]\n"
           "       vxsyswiz-cli --if-changed --answers FILE|- [--answers FILE|-]... [--json] ...\n"
           "Runs the VARNOX base set-up wizard unattended, with the choices of the answers file\n"
           "(see README.md, \"Unattended runs\").\n"
           "Answers: an [Answers] section of key=value lines (keys without case): Address, Port,\n"
           "Password, DeviceName, Line, InternalModem, Mode, Dialup, Provider, AtmName, Method,\n"
           "Encapsulation, VCI, VPI, AdminPassword. ';' starts a comment line. An unknown key, a\n"
           "line of another shape, a key given twice in one source, a missing [Answers] section\n"
           "or a bad value is refused (exit 2) naming the source, line and key.\n"
           "On a base with an administrator password the pages change neither Password nor\n"
           "DeviceName: one the base does not already hold is refused (exit 2, cannot-change)\n"
           "before anything is sent. --inspect, --plan and --if-changed check the administrator\n"
           "password with AdminPassword (else Password) before the empty factory password.\n"
           "The base: VARNOX_BASE_ADDRESS/VARNOX_BASE_PORT when set, else Address/Port, else\n"
           "the device library's settings; answers naming another base than the environment\n"
           "are refused (exit 2). Every run names the base it works on and where it came from.\n"
           "  --answers FILE|-         answers file; - reads standard input. Repeatable: a key of a\n"
           "                           later source replaces the same key of an earlier one\n"
           "  --json                   JSON lines on standard output instead of text (see\n"
           "                           docs/runner-events.md); never a password\n"
           "  --inspect                only read the base (login, state query, administrator\n"
           "                           password check) and print what it holds; changes nothing\n"
           "  --plan                   read the base, drive the pages with the answers to the\n"
           "                           confirmation page and print every setting a registration\n"
           "                           would change; registers nothing (outcome changes or unchanged)\n"
           "  --if-changed             plan, then register only when something would change; else\n"
           "                           end unchanged, having sent no setting and no restart\n"
           "  --wait-for-base SECONDS  first wait up to SECONDS for the base to answer\n"
           "  --program-dir DIR        the directory the wizard treats as its own (profile file,\n"
           "                           report log); default: the program's directory\n"
           "Wizard options are those of the wizard itself (/debug, /nonrp, /normalmode, ...).\n"
           "Exit codes: 0 registered (or inspected, or planned), 1 another runner works on the\n"
           "same base, 2 bad command line, answers or profile file, two bases named, or a change\n"
           "the pages cannot make (cannot-change), 3 the wizard stopped (the reason is printed),\n"
           "128 + signal when stopped on request: 130 SIGINT (Ctrl+C), 143 SIGTERM, 129 SIGHUP\n"
           "(console closed), 141 standard output closed. A stop request before the registration's\n"
           "login stops at once with nothing sent; after it the run first reaches \"save sys\",\n"
           "then stops; a second request ends it at once.\n"
           "Runners for different bases run side by side; /debug logs are VxSysWiz-ADDRESS-PORT.log\n"
           "(program directory) and QLNSYS-ADDRESS-PORT.LOG (beside the device library).\n"
           "A refused or stopped run ends with a line \"code: CODE[, key: KEY]\" on\n"
           "standard error (in JSON: the result's code and key): a stable reason such as\n"
           "base-unreachable or service-login-refused, and the answers key refused, if one was.\n"
#ifdef _WIN32
           "Windows: a console program; it prints UTF-8 (a console is switched to code page\n"
           "65001 while it runs). Paths and arguments may hold Japanese on any system.\n"
#endif
        ;
}

// The longest wait asked for: a day (a number beyond it is a mistake).
constexpr int MaxWaitSeconds = 24 * 60 * 60;

struct CommandLine {
    std::vector<std::string> answers;
    std::string programDir;
    bool json = false;
    bool inspect = false;
    bool plan = false;
    bool ifChanged = false;
    int waitSeconds = 0;
    std::vector<std::string> wizardOptions;
};

bool ParseSeconds(const std::string& text, int& seconds) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    seconds = std::stoi(text);
    return seconds <= MaxWaitSeconds;
}

// Options with a value take it as the next argument or after '=' (--answers=FILE).
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
            hasValue = true;
        }
        const bool takesValue = arg == "--answers" || arg == "--program-dir" || arg == "--wait-for-base";
        if (takesValue && !hasValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!takesValue && hasValue) {
            error = arg + " takes no value";
            return false;
        }
        if (arg == "--answers") {
            if (value.empty()) {
                error = "--answers needs a file name or -";
                return false;
            }
            line.answers.push_back(value);
        } else if (arg == "--program-dir") {
            line.programDir = value;
        } else if (arg == "--wait-for-base") {
            if (!ParseSeconds(value, line.waitSeconds)) {
                error = "--wait-for-base needs a number of seconds from 0 to " + std::to_string(MaxWaitSeconds);
                return false;
            }
        } else if (arg == "--json") {
            line.json = true;
        } else if (arg == "--inspect") {
            line.inspect = true;
        } else if (arg == "--plan") {
            line.plan = true;
        } else if (arg == "--if-changed") {
            line.ifChanged = true;
        } else if (!arg.empty() && arg[0] == '/') {
            line.wizardOptions.push_back(arg);
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    if (line.inspect + line.plan + line.ifChanged > 1) {
        error = "--inspect, --plan and --if-changed exclude each other";
        return false;
    }
    if (line.answers.empty() && !line.inspect && !line.plan) {
        error = line.ifChanged ? "--if-changed needs --answers" : "--answers is needed (or --inspect, --plan)";
        return false;
    }
    return true;
}

#ifdef _WIN32
// Paths are the wizard's Shift-JIS on Windows; the file system gets them in UTF-16 (a
// narrow std::filesystem::path would go through the C library's code page, and a
// Shift-JIS trail byte can be a backslash).
std::filesystem::path NativePath(const std::string& path) { return platform::SjisToUtf16(path); }
std::string WizardPath(const std::filesystem::path& path) { return platform::PathToSjis(path.wstring()); }
#else
std::filesystem::path NativePath(const std::string& path) { return path; }
std::string WizardPath(const std::filesystem::path& path) { return path.string(); }
#endif

// The program directory named to the wizard: --program-dir made absolute (the wizard
// makes it the current directory), else the executable's own directory, symbolic links
// resolved (an installation links /usr/bin/vxsyswiz-cli to it). Empty when the system
// does not say where the executable is: the wizard then takes it from argument 0.
std::string ProgramDir(const CommandLine& line) {
    if (line.programDir.empty()) {
        const std::string self = platform::ExecutablePath();
        return self.empty() ? std::string() : WizardPath(NativePath(self).parent_path());
    }
    std::error_code error;
    const std::filesystem::path named = NativePath(line.programDir);
    const std::filesystem::path absolute = std::filesystem::absolute(named, error);
    return error ? line.programDir : WizardPath(absolute);
}

// A path for the report, which is UTF-8 (on Windows paths are Shift-JIS).
std::string ReportPath(const std::string& path) {
#ifdef _WIN32
    return platform::SjisToUtf8(path);
#else
    return path;
#endif
}

// An exception's text on one line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? "unexpected failure" : text;
}

// The end of every run: the closing event, and for a person the reason on standard
// error (where it has always been).
int Finish(RunReport& report, const RunResult& result) {
    report.Result(result);
    WriteResultText(std::cerr, result);
    return result.ExitCode;
}

int RunCommand(const CommandLine& line, int argc, char** argv, RunReport& report) {
    // A directory that is not there would leave the wizard without its profile file and
    // its log without saying why.
    if (std::error_code missing;
        !line.programDir.empty() && !std::filesystem::is_directory(NativePath(line.programDir), missing))
        return Finish(report, {UnattendedUsage, "refused", "", "--program-dir " + ReportPath(line.programDir) + ": no such directory",
                               resultcode::CommandLineInvalid});
    UnattendedAnswers answers;
    std::string error;
    if (!LoadAnswers(line.answers, answers, error))
        return Finish(report, {UnattendedUsage, "refused", "", error, resultcode::AnswersInvalid});
    BaseTarget target;
    if (!PointDeviceLibraryAtBase(answers, target, error))
        return Finish(report, {UnattendedUsage, "refused", "", error, resultcode::TargetConflict});
    report.Target(target);
    BaseLock lock;
    if (RunResult busy; !lock.Claim(target, busy)) return Finish(report, busy);
    NameLogsAfterBase(target);

    std::vector<std::string> args{argc > 0 ? argv[0] : "vxsyswiz-cli"};
    args.insert(args.end(), line.wizardOptions.begin(), line.wizardOptions.end());
    std::vector<char*> wizardArgv;
    for (std::string& arg : args) wizardArgv.push_back(arg.data());
    wizardArgv.push_back(nullptr);

    ui::headless::HeadlessFrontEnd frontEnd;
    frontEnd.Install();
    UnattendedRun run(answers, frontEnd, report);
    if (line.inspect) run.InspectOnly();
    if (line.plan) run.PlanOnly();
    if (line.ifChanged) run.OnlyIfChanged();
    run.WaitForBaseUpTo(line.waitSeconds);
    int code = UnattendedFailed;
    try {
        code = run.Run(static_cast<int>(args.size()), wizardArgv.data(), ProgramDir(line));
    } catch (const std::exception& e) {
        return Finish(report, {UnattendedFailed, "stopped", run.Step(), OneLine(e.what()), resultcode::UnexpectedFailure});
    }
    return Finish(report, run.Result(code));
}

#ifdef _WIN32
// The command line as the system holds it, in UTF-16, handed on in the wizard's code page
// (Shift-JIS, whatever the system's ANSI code page: a Japanese answers file or program
// folder is found on any Windows); argument 0 is the executable's full path.
std::vector<std::string> Arguments(int, char**) {
    std::vector<std::string> args{platform::ExecutablePath()};
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) args.push_back(platform::Utf16ToSjis(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

// Standard output carries UTF-8 (JSON lines, the text report) byte for byte, LF line
// ends included; a console shows it as UTF-8 while the run lasts.
UINT consoleCodePage = 0;
void RestoreConsoleCodePage() {
    if (consoleCodePage) SetConsoleOutputCP(consoleCodePage);
}
void SetUpStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    // Answers on standard input are read as bytes, like a file (UTF-16 included).
    _setmode(_fileno(stdin), _O_BINARY);
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && GetConsoleOutputCP() != CP_UTF8) {
        consoleCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(RestoreConsoleCodePage);
    }
}
#else
std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }
void SetUpStandardStreams() {}
#endif

}  // namespace

int main(int systemArgc, char** systemArgv) {
    CatchRunnerInterruptions();
    std::vector<std::string> arguments = Arguments(systemArgc, systemArgv);
    std::vector<char*> argumentPointers;
    for (std::string& arg : arguments) argumentPointers.push_back(arg.data());
    argumentPointers.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    char** const argv = argumentPointers.data();
    SetUpStandardStreams();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return UnattendedDone;
        }
    }
    CommandLine line;
    std::string error;
    const bool parsed = ParseCommandLine(argc, argv, line, error);
    // A command line refused before --json was reached is still answered in JSON.
    for (int i = 1; i < argc; ++i) line.json = line.json || std::string(argv[i]) == "--json";
    std::unique_ptr<RunReport> report;
    if (line.json)
        report = std::make_unique<JsonReport>(std::cout);
    else
        report = std::make_unique<TextReport>(std::cout, line.inspect || line.plan || line.ifChanged);
    if (!parsed) {
        const RunResult refused{UnattendedUsage, "refused", "", error, resultcode::CommandLineInvalid};
        report->Result(refused);
        WriteResultText(std::cerr, refused);
        Usage(std::cerr);
        return UnattendedUsage;
    }

    try {
        return RunCommand(line, argc, argv, *report);
    } catch (const std::exception& e) {
        return Finish(*report, {UnattendedFailed, "stopped", "", OneLine(e.what()), resultcode::UnexpectedFailure});
    } catch (...) {
        return Finish(*report, {UnattendedFailed, "stopped", "", "unexpected failure", resultcode::UnexpectedFailure});
    }
}
