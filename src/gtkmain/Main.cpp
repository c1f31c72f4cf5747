// vxsyswiz [--program-dir DIR] [wizard options...]
//
// The wizard on the Linux desktop, with real windows (GTK). The program directory (the
// profile file VARNOX.INI, the report log, the run-time libraries looked for first) is the
// executable's own, symbolic links resolved, unless --program-dir names another. Exit
// code 1 when another copy is running, 2 for a bad command line or no display, 3 when an
// error stopped the wizard (the reason on standard error), else 0.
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

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(std::cout);
            return 0;
        }
    ui::gtk::GtkFrontEnd frontEnd(&argc, &argv);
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
