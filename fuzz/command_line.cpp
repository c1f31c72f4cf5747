// The wizard's command line (ApplyCommandLine, SetProgramDir, FormIniPath).
// Input: the arguments, program path first, separated by NUL bytes.
// Checked: the paths made from argument 0 stay terminated in their fields; a number
// option takes back any 32-bit number written in decimal (the value comes from the
// input's first bytes).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "state/WizardState.h"

namespace {

constexpr size_t MaxArguments = 64;

template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = fuzz::Split(fuzz::AsText(data, size), '\0');
    if (arguments.size() > MaxArguments) arguments.resize(MaxArguments);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    ResetWizardState();
    ApplyCommandLine(static_cast<int>(arguments.size()), argv.data());
    for (const std::string& argument : arguments) ReadOptionNumber(argument.c_str());
    SetProgramDir(argv[0]);
    FormIniPath();
    FUZZ_CHECK(Terminated(WizardState.ProgramDir));
    FUZZ_CHECK(Terminated(WizardState.IniPath));

    int32_t number = 0;
    std::memcpy(&number, data, std::min(size, sizeof number));
    ApplyCommandLineArgument(("/X:" + std::to_string(number)).c_str());
    FUZZ_CHECK(WizardState.WindowLeft == number);
    return 0;
}
