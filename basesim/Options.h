// The simulator's command line.
#pragma once

#include <string>
#include <vector>

#include "BaseDevice.h"
#include "Faults.h"
#include "Server.h"

namespace basesim {

struct SimOptions {
    ServerSettings server;
    std::string stateFile;
    std::string transcriptFile;
    BaseModel model;
    BaseConfig config;
    std::vector<Fault> faults;
    uint32_t replyDelayMs = 0;
    SessionLimits limits;
    bool help = false;
};

// false with a message on a bad command line.
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error);

extern const char* const kUsage;

}  // namespace basesim
