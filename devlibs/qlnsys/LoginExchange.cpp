#include "LoginExchange.h"

namespace qlnsys {

namespace {

// Matched without the first letter, so "Login:" and "login:" both serve.
constexpr std::string_view kLoginPrompt = "ogin:";
constexpr std::string_view kPasswordPrompt = "assword:";
constexpr std::string_view kRefusal = "Login incorrect";
constexpr std::string_view kShellPrompt = "\r\n>";
// A base that talks a lot before its prompt must not make us hold all of it; the
// markers are short, so a tail of this size still finds one split across reads.
constexpr std::size_t kKeepLimit = 8192;
constexpr std::size_t kKeepTail = 64;

}  // namespace

bool LoginExchange::Consume(std::string_view marker) {
    const auto at = seen_.find(marker);
    if (at == std::string::npos) return false;
    seen_.erase(0, at + marker.size());
    return true;
}

LoginExchange::Step LoginExchange::Next(std::string_view output) {
    seen_.append(output);
    switch (phase_) {
    case Phase::WantLogin:
        if (Consume(kLoginPrompt)) {
            phase_ = Phase::WantPassword;
            return Step::SendId;
        }
        break;
    case Phase::WantPassword:
        if (Has(kRefusal)) return Step::Refused;
        if (Consume(kPasswordPrompt)) {
            phase_ = Phase::WantPrompt;
            return Step::SendPassword;
        }
        break;
    case Phase::WantPrompt: {
        const auto refusal = seen_.find(kRefusal);
        const auto prompt = seen_.find(kShellPrompt);
        if (refusal < prompt) return Step::Refused;
        if (Consume(kShellPrompt)) {
            phase_ = Phase::Done;
            return Step::LoggedIn;
        }
        break;
    }
    case Phase::Done:
        return Step::LoggedIn;
    }
    if (seen_.size() > kKeepLimit) seen_.erase(0, seen_.size() - kKeepTail);
    return Step::Waiting;
}

std::string LoginExchange::TakeRemainder() {
    std::string rest;
    rest.swap(seen_);
    return rest;
}

}  // namespace qlnsys
