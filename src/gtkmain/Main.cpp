// vxsyswiz [--program-dir DIR] [wizard options...]
//
// The wizard on the Linux desktop, with real windows (GTK). The program directory (the
// profile file VARNOX.INI, the report log, the run-time libraries looked for first) is the
// executable's own, symbolic links resolved, unless --program-dir names another. Exit
// code 1 when another copy is running, 2 for a bad command line (a --program-dir that is
// not a directory) or no display (also one that does not answer), 3 when an error stopped
// the wizard (the reason on standard error), else 0.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Parent.h"
#include "pages/Start.h"
#include "platform/Platform.h"
#include "frontend/gtk/GtkFrontEnd.h"

namespace {

void Usage(std::ostream& out) {
    out << "usage: vxsyswiz [--program-dir DIR] [wizard options...]\n"
           "The VARNOX base set-up wizard. Wizard options are those of the Windows program\n"
           "(/debug, /nonrp, /normalmode, /x:N, /y:N, ...). --program-dir names the directory\n"
           "the wizard treats as its own (profile file VARNOX.INI, report log); default: the\n"
           "program's directory. The base is found at VARNOX_BASE_ADDRESS and\n"
           "VARNOX_BASE_PORT when they are set (see README.md). GTK's options (--display...)\n"
           "are taken too. Without a display, vxsyswiz-cli runs the wizard from an answers file.\n";
}

// The directory of the executable (links resolved), absolute; empty when the system does
// not say, and the wizard then takes it from argument 0.
std::string ProgramDirOf(const std::string& executable) {
    if (executable.empty()) return {};
    return std::filesystem::path(executable).parent_path().string();
}

// A display that takes the connection but never answers (a stuck or suspended X server,
// a forwarded display whose far end is gone) would hold GTK's start-up for ever. Every
// display on a working desktop answers within milliseconds.
constexpr unsigned DisplayAnswerSeconds = 5;

void GiveUpOnDisplay(int) {
    static const char text[] =
        "vxsyswiz: the display did not answer within 5 seconds; vxsyswiz-cli runs the wizard without one\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(std::cout);
            return 0;
        }
    std::signal(SIGALRM, GiveUpOnDisplay);
    alarm(DisplayAnswerSeconds);
    ui::gtk::GtkFrontEnd frontEnd(&argc, &argv);
    alarm(0);
    std::signal(SIGALRM, SIG_DFL);
    if (!frontEnd.Opened()) {
        std::cerr << "vxsyswiz: cannot open the display; vxsyswiz-cli runs the wizard without one\n";
        return 2;
    }

    std::string programDir;
    std::vector<std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--program-dir" && i + 1 < argc) {
            // Absolute: the wizard makes its program directory the current one.
            std::error_code error;
            const std::filesystem::path named = argv[++i];
            const std::filesystem::path absolute = std::filesystem::absolute(named, error);
            programDir = (error ? named : absolute).string();
        } else if (!arg.empty() && arg[0] == '/') {
            options.push_back(arg);
        } else {
            Usage(std::cerr);
            return 2;
        }
    }
    // A directory that is not there would leave the wizard without its profile file and
    // its log without saying why.
    if (std::error_code error; !programDir.empty() && !std::filesystem::is_directory(programDir, error)) {
        std::cerr << "vxsyswiz: --program-dir " << programDir << ": no such directory\n";
        return 2;
    }
    // The program directory is named to the wizard; argument 0 stays what it was.
    if (programDir.empty()) programDir = ProgramDirOf(platform::ExecutablePath());
    std::vector<std::string> args{argv[0]};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> wizardArgv;
    for (std::string& arg : args) wizardArgv.push_back(arg.data());
    wizardArgv.push_back(nullptr);

    frontEnd.Install();
    return RunWizard(int(args.size()), wizardArgv.data(), frontEnd, &StartPage, programDir);
}
