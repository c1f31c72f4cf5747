#include "store/ServiceAccount.h"

#include <cstring>

#include "platform/Platform.h"
#include "state/WizardState.h"
#include "store/ProfileText.h"

namespace {

// Reads one value of the account; false when it is missing or too long for its field.
// A cut scrambled value would be a different account, so it is refused, not shortened.
template <size_t N>
bool ReadAccountText(const char* key, char (&field)[N]) {
    char text[ProfileTextSize];
    platform::ReadProfileString(AppStrings[AppProductName], key, "", text, sizeof text,
                                WizardState.IniPath);
    size_t length = std::strlen(text);
    if (length == 0 || length >= N) return false;
    std::memcpy(field, text, length + 1);
    return true;
}

}  // namespace

int LoadServiceAccount() {
    ServiceAccountRecord& account = WizardState.ServiceAccount;
    account = {};
    if (ReadAccountText("ServiceId", account.Id) &&
        ReadAccountText("ServicePassword", account.Password)) {
        return 1;
    }
    account = {};
    return 0;
}
