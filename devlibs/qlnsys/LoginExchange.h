// The login dialogue with the base's shell: wait for the login prompt, give the ID, wait
// for the password prompt, give the password, then wait for the shell prompt or the
// refusal. Fed with decoded shell output; tells the caller what to send next.
#pragma once

#include <string>
#include <string_view>

namespace qlnsys {

class LoginExchange {
public:
    enum class Step { Waiting, SendId, SendPassword, LoggedIn, Refused };

    // Adds output of the base and says what to do now. After SendId or SendPassword the
    // caller sends and calls Next({}) again, as the output may already hold more.
    Step Next(std::string_view output);
    // Output that followed the shell prompt, for the first reader of the shell.
    std::string TakeRemainder();

private:
    enum class Phase { WantLogin, WantPassword, WantPrompt, Done };
    // Drops everything up to and including the first marker; false when absent.
    bool Consume(std::string_view marker);
    bool Has(std::string_view marker) const { return seen_.find(marker) != std::string::npos; }

    Phase phase_ = Phase::WantLogin;
    std::string seen_;
};

}  // namespace qlnsys
