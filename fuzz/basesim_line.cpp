// The simulator's side of a connection: its telnet server (TelnetServer) and a whole
// session (Session: login dialogue, line editor, shell commands, faults) fed without a
// socket through Session::Take.
// Input: a byte choosing how the client's stream is split into reads, a byte choosing
// the base (bits 0-1: internal modem, "include" modem, no modem, with a service account;
// bit 2: an administrator password; bit 3: a set of injected faults), then the stream.
// Checked: the split changes nothing the telnet server gives; escaped data reads back
// as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "BaseDevice.h"
#include "Faults.h"
#include "FuzzSupport.h"
#include "Session.h"
#include "Telnet.h"
#include "Transcript.h"

namespace {

struct Served {
    std::string data;
    std::string replies;
};

void CheckTelnetServer(std::string_view stream, uint8_t seed) {
    basesim::TelnetServer whole;
    whole.Greeting();
    Served all;
    whole.Feed(stream, all.data, all.replies);

    basesim::TelnetServer split;
    split.Greeting();
    Served pieces;
    for (const std::string_view piece : fuzz::Chunks(stream, seed)) split.Feed(piece, pieces.data, pieces.replies);
    FUZZ_CHECK(pieces.data == all.data);
    FUZZ_CHECK(pieces.replies == all.replies);
    FUZZ_CHECK(split.Echoing() == whole.Echoing());

    basesim::TelnetServer reader;
    Served escaped;
    reader.Feed(basesim::EscapeIac(stream), escaped.data, escaped.replies);
    FUZZ_CHECK(escaped.data == stream);
    FUZZ_CHECK(escaped.replies.empty());
}

basesim::BaseModel ModelOf(uint8_t choice) {
    basesim::BaseModel model;
    switch (choice & 3) {
    case 1: model.modem = "include"; break;
    case 2: model.modem = "none"; break;
    case 3:
        model.hasServiceAccount = true;
        model.serviceId = "service";
        model.servicePassword = "Pass1";
        break;
    default: break;
    }
    return model;
}

std::vector<basesim::Fault> FaultsOf(uint8_t choice) {
    std::vector<basesim::Fault> faults;
    if (!(choice & 8)) return faults;
    for (const char* text : {"show sys=huge:200", "sys name=garbage:32", "AT~I98=error", "show pppoe=drip:1",
                             "entry atm=delay:3", "time=silent", "pppoe change=drop"}) {
        basesim::Fault fault;
        std::string error;
        FUZZ_CHECK(basesim::ParseFault(text, fault, error));
        faults.push_back(fault);
    }
    return faults;
}

void RunSession(std::string_view stream, uint8_t seed, uint8_t choice) {
    basesim::BaseConfig config;
    if (choice & 4) config.adminPassword = "Secret99";
    basesim::BaseDevice device(ModelOf(choice), config, "");
    basesim::Transcript transcript;  // not opened: records nothing
    const std::vector<basesim::Fault> faults = FaultsOf(choice);
    // No time limits: the last step below jumps an hour ahead so that every delayed or
    // dripped answer is due, and the session must still read the rest.
    basesim::SessionContext context{device, transcript, faults, 0, {basesim::kNoLimit, basesim::kNoLimit}};

    uint64_t now = 1'000'000;
    basesim::Session session(-1, context, now);
    for (const std::string_view piece : fuzz::Chunks(stream, seed)) {
        session.Take(piece);
        session.Process(now);
        now += 1000;
    }
    // Long enough for every delayed or dripped answer to be due: the rest is read.
    session.Process(now + 3'600'000'000ull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view stream = fuzz::AsText(data + 2, size - 2);
    CheckTelnetServer(stream, data[0]);
    RunSession(stream, data[0], data[1]);
    return 0;
}
