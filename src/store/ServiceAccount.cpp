#include "store/ServiceAccount.h"

#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/WizardState.h"
#include "store/ProfileText.h"

namespace {

// Larger than any profile file the wizard reads: its reader takes it as missing.
constexpr std::uintmax_t LargestProfileFile = 1024 * 1024;

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

enum class AccountText { Present, Missing, TooLong };

// Reads one value of the account. A cut scrambled value would be a different account,
// so one too long for its field is refused, not shortened.
template <size_t N>
AccountText ReadAccountText(const char* key, char (&field)[N]) {
    char text[ProfileTextSize];
    platform::ReadProfileString(AppStrings[AppProductName], key, "", text, sizeof text,
                                WizardState.IniPath);
    size_t length = std::strlen(text);
    if (length == 0) return AccountText::Missing;
    if (length >= N) return AccountText::TooLong;
    std::memcpy(field, text, length + 1);
    return AccountText::Present;
}

// What the file itself allows, before its values are looked at. The profile reader takes
// a file it cannot read as an empty one; here the user must learn the difference. The
// platform layer looks, as it reads: with the path in the system's own form (a folder
// named in Japanese on Windows).
ServiceAccountTrouble ExamineProfileFile(const char* path) {
    const platform::FileOnDisk file = platform::ExamineFile(path);
    if (file.kind == platform::FileOnDisk::Missing) return ServiceAccountTrouble::FileMissing;
    if (file.kind == platform::FileOnDisk::Unknown) return ServiceAccountTrouble::Unreadable;
    if (file.kind != platform::FileOnDisk::Regular) return ServiceAccountTrouble::NotAFile;
    if (file.size > LargestProfileFile) return ServiceAccountTrouble::Unreadable;
    if (std::string opened; !platform::ReadFileBytes(path, 0, opened)) return ServiceAccountTrouble::Unreadable;
    return ServiceAccountTrouble::None;
}

// The path as the user reads it: paths are UTF-8 on POSIX and Shift-JIS on Windows, and
// a Shift-JIS path with Japanese in it is never valid UTF-8.
std::string PathText(const char* path) {
    const std::string bytes = path;
    return IsUtf8(bytes) ? bytes : platform::SjisToUtf8(bytes);
}

}  // namespace

int LoadServiceAccount() { return ReloadServiceAccount() == ServiceAccountTrouble::None ? 1 : 0; }

ServiceAccountTrouble ReloadServiceAccount() {
    ServiceAccountRecord& account = WizardState.ServiceAccount;
    account = {};
    if (const ServiceAccountTrouble file = ExamineProfileFile(WizardState.IniPath);
        file != ServiceAccountTrouble::None) {
        return file;
    }
    const AccountText id = ReadAccountText("ServiceId", account.Id);
    const AccountText password = ReadAccountText("ServicePassword", account.Password);
    if (id == AccountText::Present && password == AccountText::Present) return ServiceAccountTrouble::None;
    account = {};
    if (id == AccountText::TooLong || password == AccountText::TooLong) return ServiceAccountTrouble::TooLong;
    if (id == AccountText::Missing && password == AccountText::Missing) return ServiceAccountTrouble::NoAccount;
    return id == AccountText::Missing ? ServiceAccountTrouble::NoId : ServiceAccountTrouble::NoPassword;
}

std::string ServiceAccountTroubleText(ServiceAccountTrouble trouble) {
    const char* what = nullptr;
    switch (trouble) {
        case ServiceAccountTrouble::None: return {};
        case ServiceAccountTrouble::FileMissing: what = "設定ファイルがありません。"; break;
        case ServiceAccountTrouble::NotAFile: what = "設定ファイルが通常のファイルではありません(フォルダなど)。"; break;
        case ServiceAccountTrouble::Unreadable:
            what = "設定ファイルを読み取れません(アクセス権がない、他のプログラムが使用中など)。";
            break;
        case ServiceAccountTrouble::NoId: what = "サービスアカウントのID(ServiceId)が記入されていません。"; break;
        case ServiceAccountTrouble::NoPassword:
            what = "サービスアカウントのパスワード(ServicePassword)が記入されていません。";
            break;
        case ServiceAccountTrouble::NoAccount:
            what = "サービスアカウント(ServiceId、ServicePassword)が記入されていません。";
            break;
        case ServiceAccountTrouble::TooLong:
            what = "サービスアカウントの値が長すぎます(varnox-scrambleが出力した値ではありません)。";
            break;
    }
    const char* product = AppStrings[AppProductName];
    return FillIn("%sのインストールが完了していないため、%sにアクセスできません。\n\n"
                  "設定ファイル：%s\n%s\n\n"
                  "インストールを行った管理者が、varnox-scrambleの出力するID=、Password=の値を、"
                  "このファイルの[%s]セクションのServiceId=、ServicePassword=に記入してください。"
                  "記入後、[再試行(N)]ボタンをクリックしてください。",
                  {AppStrings[AppTitle], product, PathText(WizardState.IniPath).c_str(), what, product});
}
