// The Windows installer's own actions (a DLL in the MSI's Binary table, never installed).
//
// VARNOX.INI belongs to the installation, not to the installer: the MSI installs the
// sample as VARNOX-sample.INI, and these actions make VARNOX.INI from it on the first
// installation only, write the service account given as the SERVICEID and
// SERVICEPASSWORD properties into it, and delete it when the product is uninstalled for
// good (not when an upgrade or a re-installation replaces it). So repair, re-installation
// and upgrade keep the administrator's file as it is.
//
// An upgrade removes the installed product before it installs its own files, and that
// removal must leave VARNOX.INI alone. Windows Installer tells the removal so
// (UPGRADINGPRODUCTCODE); not every implementation does (wine's does not), so the new
// installer also reads the file before the removal (ReadProfile, an immediate action:
// reading needs no rights) and puts it back if the removal took it.
//
// SetUpProfile and RemoveProfile are deferred (run with the installer's rights, between
// the file copies); they get their values from CustomActionData:
//   SetUpProfile   "INSTALLDIR|SERVICEID|SERVICEPASSWORD|KEPTPROFILE"
//                  ('|' is in no path, account or hexadecimal text)
//   RemoveProfile  "INSTALLDIR"
// The account's values are never logged.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

#include "ProfileAccount.h"

namespace {

constexpr wchar_t kProfile[] = L"VARNOX.INI";
constexpr wchar_t kSample[] = L"VARNOX-sample.INI";

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    wchar_t none[1] = L"";
    DWORD size = 0;
    if (MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA) return {};
    std::vector<wchar_t> value(size + 1);
    size = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
    return std::wstring(value.data(), size);
}

// A line in the installer's log (and, for errors, the message shown to the user).
void Report(MSIHANDLE install, INSTALLMESSAGE kind, const std::wstring& text) {
    const MSIHANDLE record = MsiCreateRecord(0);
    MsiRecordSetStringW(record, 0, text.c_str());
    MsiProcessMessage(install, kind, record);
    MsiCloseHandle(record);
}

// Account values are letters, digits, '-', '_' and '~': the same in every code page.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool ReadWhole(const std::wstring& path, std::string* bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->clear();
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) bytes->append(buffer, got);
    CloseHandle(file);
    return ok;
}

// A new file beside the old one, moved over it: never a half-written VARNOX.INI.
bool ReplaceWhole(const std::wstring& path, const std::string& bytes) {
    const std::wstring temporary = path + L".new";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::wstring ToHex(const std::string& bytes) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

bool FromHex(const std::wstring& hex, std::string* bytes) {
    auto value = [](wchar_t c) {
        return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
    };
    if (hex.size() % 2 != 0) return false;
    bytes->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall ReadProfile(MSIHANDLE install) {
    std::string text;
    if (ReadWhole(WithSeparator(Property(install, L"INSTALLDIR")) + kProfile, &text)) {
        MsiSetPropertyW(install, L"KEPTPROFILE", ToHex(text).c_str());
        Report(install, INSTALLMESSAGE_INFO, L"ReadProfile: the installed VARNOX.INI is kept for the new installation");
    }
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall SetUpProfile(MSIHANDLE install) {
    const std::wstring data = Property(install, L"CustomActionData");
    const std::size_t first = data.find(L'|');
    const std::size_t second = first == std::wstring::npos ? first : data.find(L'|', first + 1);
    const std::size_t last = data.rfind(L'|');
    std::string kept;
    if (second == std::wstring::npos || last == second || !FromHex(data.substr(last + 1), &kept)) {
        Report(install, INSTALLMESSAGE_ERROR, L"SetUpProfile: malformed CustomActionData");
        return ERROR_INSTALL_FAILURE;
    }
    const std::wstring folder = WithSeparator(data.substr(0, first));
    const devlibs::ServiceAccount given{Narrow(data.substr(first + 1, second - first - 1)),
                                        Narrow(data.substr(second + 1, last - second - 1))};
    const bool withAccount = !given.id.empty() || !given.password.empty();

    // The account is checked before anything is written: a wrong one fails the
    // installation, which then rolls back whole.
    devlibs::ServiceAccount scrambled;
    std::string why;
    if (withAccount && !devlibs::ScrambleServiceAccount(given, &scrambled, &why)) {
        Report(install, INSTALLMESSAGE_ERROR,
               L"SERVICEID, SERVICEPASSWORD: " + Widen(why) + L" (clear, or as varnox-scramble prints them)");
        return ERROR_INSTALL_FAILURE;
    }

    const std::wstring profile = folder + kProfile;
    if (GetFileAttributesW(profile.c_str()) == INVALID_FILE_ATTRIBUTES && !kept.empty()) {
        if (!ReplaceWhole(profile, kept)) {
            Report(install, INSTALLMESSAGE_ERROR, L"cannot put back " + profile);
            return ERROR_INSTALL_FAILURE;
        }
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" put back as it was");
    } else if (GetFileAttributesW(profile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!CopyFileW((folder + kSample).c_str(), profile.c_str(), TRUE)) {
            Report(install, INSTALLMESSAGE_ERROR, L"cannot make " + profile + L" from " + kSample);
            return ERROR_INSTALL_FAILURE;
        }
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" made from " + kSample);
    } else {
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" is kept as it is");
    }
    if (!withAccount) return ERROR_SUCCESS;

    std::string text;
    if (!ReadWhole(profile, &text) || !ReplaceWhole(profile, devlibs::WithServiceAccount(text, scrambled))) {
        Report(install, INSTALLMESSAGE_ERROR, L"cannot write the service account into " + profile);
        return ERROR_INSTALL_FAILURE;
    }
    Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: the service account is written into " + profile);
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveProfile(MSIHANDLE install) {
    const std::wstring folder = WithSeparator(Property(install, L"CustomActionData"));
    for (const std::wstring& name : {std::wstring(kProfile), std::wstring(kProfile) + L".new"}) {
        const std::wstring path = folder + name;
        if (DeleteFileW(path.c_str())) Report(install, INSTALLMESSAGE_INFO, L"RemoveProfile: " + path + L" deleted");
    }
    // Never fails an uninstallation: a file left behind is the lesser harm.
    return ERROR_SUCCESS;
}
