// vxsyswiz-cli --answers FILE [--program-dir DIR] [wizard options...]
//
// Runs the set-up wizard without a window: the pages are driven from the answers file,
// and what a user would read (page headlines, progress lines, messages) is printed.
// Exit code 0 after a successful registration.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "unattended/Unattended.h"
#include "ui/headless/HeadlessFrontEnd.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: vxsyswiz-cli --answers FILE [--program-dir DIR] [wizard options...]\n"
           "Runs the VARNOX base set-up wizard unattended, with the choices of the answers file\n"
           "(see README.md, \"Unattended runs\"). Wizard options are those of the wizard itself\n"
           "(/debug, /nonrp, /normalmode, ...). --program-dir names the directory the wizard\n"
           "treats as its own (profile file, report log); default: the program's directory.\n"
           "Exit codes: 0 registered, 1 another copy is running, 2 bad command line or\n"
           "answers file, 3 the wizard stopped (the reason is printed).\n";
}

struct CommandLine {
    std::string answers;
    std::string programDir;
    std::vector<std::string> wizardOptions;
};

bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--answers" || arg == "--program-dir") && i + 1 < argc) {
            (arg == "--answers" ? line.answers : line.programDir) = argv[++i];
        } else if (!arg.empty() && arg[0] == '/') {
            line.wizardOptions.push_back(arg);
        } else {
            return false;
        }
    }
    return !line.answers.empty();
}

// The wizard takes its program directory from argument 0: the executable's own path,
// symbolic links resolved (an installation links /usr/bin/vxsyswiz-cli to it), unless
// --program-dir names another directory.
std::string ProgramPath(const CommandLine& line, const char* argv0) {
    if (line.programDir.empty()) {
        const std::string self = platform::ExecutablePath();
        return self.empty() ? argv0 : self;
    }
    std::string dir = line.programDir;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir + "vxsyswiz-cli";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(std::cout);
        return UnattendedDone;
    }
    CommandLine line;
    if (!ParseCommandLine(argc, argv, line)) {
        Usage(std::cerr);
        return UnattendedUsage;
    }
    if (std::error_code missing; !line.programDir.empty() && !std::filesystem::is_directory(line.programDir, missing)) {
        std::cerr << "vxsyswiz-cli: --program-dir " << line.programDir << ": no such directory\n";
        return UnattendedUsage;
    }
    UnattendedAnswers answers;
    std::string error;
    if (!LoadAnswers(line.answers.c_str(), answers, error)) {
        std::cerr << "vxsyswiz-cli: " << error << "\n";
        return UnattendedUsage;
    }
    PointDeviceLibraryAtBase(answers);

    std::vector<std::string> args{ProgramPath(line, argv[0])};
    args.insert(args.end(), line.wizardOptions.begin(), line.wizardOptions.end());
    std::vector<char*> wizardArgv;
    for (std::string& arg : args) wizardArgv.push_back(arg.data());
    wizardArgv.push_back(nullptr);

    ui::headless::HeadlessFrontEnd frontEnd;
    frontEnd.Install();
    UnattendedRun run(answers, frontEnd, std::cout);
    const int code = run.Run(static_cast<int>(args.size()), wizardArgv.data());
    if (code == UnattendedFailed || code == UnattendedUsage) std::cerr << "vxsyswiz-cli: " << run.Failure() << "\n";
    if (code == UnattendedAlreadyRunning) std::cerr << "vxsyswiz-cli: another copy of the wizard is running\n";
    return code;
}
