// The account the next login uses. The password is held only in this object and only
// for the login; nothing hands it out again.
#pragma once

#include <string>

namespace qlnsys {

class LoginAccount {
public:
    // Takes a plain account or the scrambled form (see common/AccountScramble.h) of
    // either part. False, with the previous account kept, for a null pointer or empty ID, a text
    // longer than the wizard's 128-byte fields or one with control characters, which
    // would let a login text carry extra shell lines.
    bool Set(const char* id, const char* password);
    void Forget();

    bool IsSet() const { return set_; }
    const std::string& Id() const { return id_; }
    const std::string& Password() const { return password_; }
    // What may be shown instead of the password: "********", or "" when it is empty.
    std::string MaskedPassword() const { return password_.empty() ? "" : "********"; }

private:
    std::string id_;
    std::string password_;
    bool set_ = false;
};

}  // namespace qlnsys
