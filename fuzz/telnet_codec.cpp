// The device library's telnet reader (TelnetDecoder) on the server's byte stream, and
// the login dialogue (LoginExchange) on what it decodes, as the library's session runs
// them. Input: one byte choosing how the stream is split into reads, then the stream.
// Checked: the reads' split changes nothing the decoder gives (data, answers, echo
// state); the answers are whole option commands; the client's own encoding reads back
// unchanged; the login, read at once or read by read, sends the ID and then the
// password once each, in that order, and ends at most once. (Its result may depend on
// the split where the base's output goes on past a prompt the client has not answered
// yet, which no base does.)
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LoginExchange.h"
#include "TelnetCodec.h"

namespace {

using namespace qlnsys::telnet;

struct Decoded {
    std::string data;
    std::string replies;
};

Decoded DecodeInPieces(qlnsys::TelnetDecoder& decoder, std::string_view stream, uint8_t seed) {
    Decoded out;
    for (const std::string_view piece : fuzz::Chunks(stream, seed)) decoder.Feed(piece, &out.data, &out.replies);
    return out;
}

bool IsOptionVerb(unsigned char c) { return c == WILL || c == WONT || c == DO || c == DONT; }

using Step = qlnsys::LoginExchange::Step;

// The steps other than waiting, up to the login's end, as the session takes them: after
// sending the ID or the password it asks again before reading on.
class LoginSteps {
public:
    void Read(std::string_view output) {
        if (ended_) return;
        Step step = login_.Next(output);
        while (step == Step::SendId || step == Step::SendPassword) {
            steps_.push_back(step);
            step = login_.Next({});
        }
        if (step == Step::LoggedIn || step == Step::Refused) {
            steps_.push_back(step);
            ended_ = true;
        }
    }
    // A head of SendId, SendPassword, then at most one end: logged in only after both,
    // refused only after the ID.
    bool WellFormed() const {
        size_t sends = 0;
        while (sends < steps_.size() && sends < 2 && steps_[sends] == (sends == 0 ? Step::SendId : Step::SendPassword))
            ++sends;
        if (sends == steps_.size()) return true;
        if (sends + 1 != steps_.size()) return false;
        const Step end = steps_.back();
        return (end == Step::LoggedIn && sends == 2) || (end == Step::Refused && sends >= 1);
    }

private:
    qlnsys::LoginExchange login_;
    std::vector<Step> steps_;
    bool ended_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t seed = data[0];
    const std::string_view stream = fuzz::AsText(data + 1, size - 1);

    qlnsys::TelnetDecoder whole;
    Decoded all;
    whole.Feed(stream, &all.data, &all.replies);

    qlnsys::TelnetDecoder split;
    const Decoded pieces = DecodeInPieces(split, stream, seed);
    FUZZ_CHECK(pieces.data == all.data);
    FUZZ_CHECK(pieces.replies == all.replies);
    FUZZ_CHECK(split.ServerEchoes() == whole.ServerEchoes());
    FUZZ_CHECK(all.data.size() <= stream.size());

    // Every answer is IAC, a verb and an option.
    FUZZ_CHECK(all.replies.size() % 3 == 0);
    for (size_t i = 0; i < all.replies.size(); i += 3) {
        FUZZ_CHECK(static_cast<unsigned char>(all.replies[i]) == IAC);
        FUZZ_CHECK(IsOptionVerb(static_cast<unsigned char>(all.replies[i + 1])));
    }

    // The login dialogue on the output read at once and read by read.
    LoginSteps atOnce;
    atOnce.Read(all.data);
    LoginSteps byRead;
    qlnsys::TelnetDecoder session;
    for (const std::string_view piece : fuzz::Chunks(stream, seed)) {
        std::string output, replies;
        session.Feed(piece, &output, &replies);
        byRead.Read(output);
    }
    FUZZ_CHECK(atOnce.WellFormed());
    FUZZ_CHECK(byRead.WellFormed());

    // A reset decoder is a new one.
    whole.Reset();
    Decoded again;
    whole.Feed(stream, &again.data, &again.replies);
    FUZZ_CHECK(again.data == all.data && again.replies == all.replies);

    // What the client puts on the wire, read by a telnet reader, is the client's bytes.
    qlnsys::TelnetDecoder reader;
    const Decoded echoed = DecodeInPieces(reader, qlnsys::EncodeForWire(stream), seed);
    FUZZ_CHECK(echoed.data == stream);
    FUZZ_CHECK(echoed.replies.empty());
    return 0;
}
