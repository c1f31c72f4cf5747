#include "LoginAccount.h"

#include <cstring>

#include "common/AccountScramble.h"

namespace qlnsys {

namespace {

constexpr std::size_t kMaxText = 127;

bool Decode(const char* text, std::string* out) {
    if (text == nullptr) return false;
    const std::size_t length = std::strlen(text);
    if (length > kMaxText) return false;
    const std::string_view view(text, length);
    if (devlibs::IsScrambled(view)) return devlibs::Unscramble(view, out);
    for (const char c : view) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    out->assign(view);
    return true;
}

void Wipe(std::string* s) {
    // Overwrite before release so the password does not linger in freed memory.
    volatile char* p = s->data();
    for (std::size_t i = 0; i < s->size(); ++i) p[i] = 0;
    s->clear();
}

}  // namespace

bool LoginAccount::Set(const char* id, const char* password) {
    std::string newId, newPassword;
    // An empty ID is no account: the caller reports the account as not set.
    if (!Decode(id, &newId) || newId.empty() || !Decode(password, &newPassword)) {
        Wipe(&newPassword);
        return false;
    }
    Forget();
    id_ = std::move(newId);
    password_ = std::move(newPassword);
    set_ = true;
    return true;
}

void LoginAccount::Forget() {
    Wipe(&password_);
    id_.clear();
    set_ = false;
}

}  // namespace qlnsys
