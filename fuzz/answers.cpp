// The answers file of unattended runs (LoadAnswers), the runner's public reading
// function. Input: the file's bytes, written to a scratch file for each run.
// Checked: a refused file comes with a reason; an accepted one holds only values its
// checks allow (a port of digits).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "unattended/Unattended.h"

namespace {

const fuzz::ScratchFile& File() {
    static const fuzz::ScratchFile file("answers.ini");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    File().Write(fuzz::AsText(data, size));
    UnattendedAnswers answers;
    std::string error;
    const bool loaded = LoadAnswers(File().Path(), answers, error);
    if (!loaded) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(answers.Port.find_first_not_of("0123456789") == std::string::npos);
    return 0;
}
