// varnox-basesim: a VARNOX base station's telnet command shell on loopback, for the
// wizard's tests, benchmarks and trial runs.
#include <cstdio>

#include "BaseDevice.h"
#include "Options.h"
#include "Server.h"
#include "Transcript.h"

// Exit status 2 means bad options, unloadable saved state or an unopenable transcript; 1 means
// listening failed.
int main(int argc, char** argv) {
    using namespace basesim;
    SimOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "varnox-basesim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    BaseDevice device(options.model, options.config, options.stateFile);
    // Saved state is loaded before the server listens, so no client can connect to a half-prepared
    // device.
    if (!device.LoadSaved(error)) {
        std::fprintf(stderr, "varnox-basesim: %s\n", error.c_str());
        return 2;
    }
    Transcript transcript;
    // An empty path skips Open; the transcript then keeps its negative descriptor and ignores
    // every record.
    if (!options.transcriptFile.empty() && !transcript.Open(options.transcriptFile, error)) {
        std::fprintf(stderr, "varnox-basesim: %s\n", error.c_str());
        return 2;
    }
    SessionContext context{device, transcript, options.faults, options.replyDelayMs, options.limits};
    Server server(options.server, context);
    if (!server.Listen(error)) {
        std::fprintf(stderr, "varnox-basesim: %s\n", error.c_str());
        return 1;
    }
    // Once Run returns, locals are destroyed in reverse order: the server goes before the
    // transcript closes its file.
    server.Run();
    return 0;
}
