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
// installer also copies the file before the removal (ReadProfile, an immediate action:
// reading needs no rights) into a file of its own in the temporary folder, whose name
// (not its contents: the file holds the service account) goes to the deferred action
// as KEPTPROFILE; SetUpProfile puts it back if the removal took it.
//
// The deferred actions run with the installer's rights, between the file copies, and
// each has a rollback action scheduled before it and a commit action, so that a rolled
// back installation or uninstallation leaves VARNOX.INI as it was:
//   SetUpProfile keeps a copy of VARNOX.INI as it finds it (or a note that there was
//     none) in the temporary folder; SetUpProfileRollback puts that back (or deletes the
//     file made, or puts back the kept file an upgrade's removal took);
//   RemoveProfile moves VARNOX.INI into the temporary folder instead of deleting it;
//     RemoveProfileRollback moves it back;
//   the commit actions delete those copies and the kept file.
// The copies are named after the product code, which every deferred action can read.
// Their values come from CustomActionData:
//   SetUpProfile                          "INSTALLDIR|SERVICEID|SERVICEPASSWORD|KEPTPROFILE"
//   SetUpProfileRollback, SetUpProfileCommit          "INSTALLDIR|KEPTPROFILE"
//   RemoveProfile, RemoveProfileRollback, RemoveProfileCommit        "INSTALLDIR"
// ('|' is in no path or account). An empty or relative INSTALLDIR is never taken as
// "the current folder": SetUpProfile fails, the others leave everything alone.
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

std::vector<std::wstring> Fields(const std::wstring& data) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = data.find(L'|', start);
        fields.push_back(data.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) return fields;
        start = bar + 1;
    }
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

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

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

// A new file beside the old one, moved over it: never a half-written VARNOX.INI.
bool ReplaceWhole(const std::wstring& path, const std::string& bytes) {
    const std::wstring temporary = path + L".new";
    if (WriteWhole(temporary, bytes) &&
        MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

bool MoveOver(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

// A folder the actions may work in: a full path ("C:\..." or "\\server\..."). An empty
// property would otherwise name the current folder of whatever process runs the action.
bool FullFolder(const std::wstring& folder) {
    const bool drive = folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\' &&
                       ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
    const bool share = folder.size() > 2 && folder[0] == L'\\' && folder[1] == L'\\';
    return drive || share;
}

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

// The folder and the folders above it, made where missing (a rollback may find the
// installation folder gone with the files).
void MakeFolders(const std::wstring& folder) {
    for (std::size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
}

// Where an action keeps what its rollback needs: the temporary folder of the process that
// runs the deferred actions (the system's, on Windows), one name per product and use.
std::wstring UndoFile(MSIHANDLE install, const wchar_t* use) {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    const std::wstring product = Property(install, L"ProductCode");
    if (length == 0 || length > MAX_PATH || product.empty()) return {};
    return WithSeparator(temporary) + kProfile + L"." + product + L"." + use;
}

// SetUpProfile's rollback: VARNOX.INI as SetUpProfile found it; when there was none but
// an upgrade's removal took one (kept), that one. Then its copies go.
void UndoSetUp(MSIHANDLE install, const std::wstring& folder, const std::wstring& kept) {
    const std::wstring profile = folder + kProfile;
    const std::wstring copy = UndoFile(install, L"setup"), none = UndoFile(install, L"setup-none");
    if (!copy.empty() && Exists(copy)) {
        MakeFolders(folder);
        if (MoveOver(copy, profile))
            Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile (rollback): " + profile + L" put back as it was");
        else
            Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile (rollback): cannot put back " + profile + L" from " + copy);
    } else if (!none.empty() && Exists(none)) {
        if (!kept.empty() && Exists(kept)) {
            MakeFolders(folder);
            std::string text;
            if (ReadWhole(kept, &text) && ReplaceWhole(profile, text))
                Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile (rollback): " + profile + L" put back as the installed product had it");
        } else if (DeleteFileW(profile.c_str())) {
            Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile (rollback): " + profile + L" deleted (there was none)");
        }
        DeleteFileW((profile + L".new").c_str());
        DeleteFileW(none.c_str());
    }
    if (!kept.empty()) DeleteFileW(kept.c_str());
}

UINT SetUp(MSIHANDLE install, const std::wstring& folder, const devlibs::ServiceAccount* scrambled,
           const std::string& kept) {
    const std::wstring profile = folder + kProfile;
    if (!Exists(profile) && !kept.empty()) {
        if (!ReplaceWhole(profile, kept)) {
            Report(install, INSTALLMESSAGE_ERROR, L"cannot put back " + profile);
            return ERROR_INSTALL_FAILURE;
        }
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" put back as it was");
    } else if (!Exists(profile)) {
        if (!CopyFileW((folder + kSample).c_str(), profile.c_str(), TRUE)) {
            Report(install, INSTALLMESSAGE_ERROR, L"cannot make " + profile + L" from " + kSample);
            return ERROR_INSTALL_FAILURE;
        }
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" made from " + kSample);
    } else {
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: " + profile + L" is kept as it is");
    }
    if (!scrambled) return ERROR_SUCCESS;

    std::string text;
    if (!ReadWhole(profile, &text) || !ReplaceWhole(profile, devlibs::WithServiceAccount(text, *scrambled))) {
        Report(install, INSTALLMESSAGE_ERROR, L"cannot write the service account into " + profile);
        return ERROR_INSTALL_FAILURE;
    }
    Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile: the service account is written into " + profile);
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall ReadProfile(MSIHANDLE install) {
    const std::wstring folder = Property(install, L"INSTALLDIR");
    if (!FullFolder(folder)) {
        Report(install, INSTALLMESSAGE_INFO, L"ReadProfile: INSTALLDIR is empty or not a full path; nothing read");
        return ERROR_SUCCESS;
    }
    std::string text;
    if (!ReadWhole(WithSeparator(folder) + kProfile, &text)) return ERROR_SUCCESS;
    // A file of its own, readable by the account that installs (the deferred action
    // reads it with more rights); only its name goes into the property.
    wchar_t temporary[MAX_PATH + 1], kept[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(temporary, L"vxk", 0, kept)) return ERROR_SUCCESS;
    if (!WriteWhole(kept, text)) return ERROR_SUCCESS;
    MsiSetPropertyW(install, L"KEPTPROFILE", kept);
    Report(install, INSTALLMESSAGE_INFO, L"ReadProfile: the installed VARNOX.INI is kept for the new installation");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall SetUpProfile(MSIHANDLE install) {
    const std::vector<std::wstring> fields = Fields(Property(install, L"CustomActionData"));
    if (fields.size() != 4) {  // touches nothing
        Report(install, INSTALLMESSAGE_ERROR, L"SetUpProfile: malformed CustomActionData");
        return ERROR_INSTALL_FAILURE;
    }
    // Copies an earlier, broken-off run may have left go first: whatever makes this run
    // fail from here on, its rollback must find only what this run kept.
    const std::wstring copy = UndoFile(install, L"setup"), none = UndoFile(install, L"setup-none");
    DeleteFileW(copy.c_str());
    DeleteFileW(none.c_str());
    if (!FullFolder(fields[0])) {
        Report(install, INSTALLMESSAGE_ERROR,
               L"SetUpProfile: the installation folder (INSTALLDIR) is empty or not a full path: \"" + fields[0] +
                   L"\"; " + kProfile + L" is not made");
        return ERROR_INSTALL_FAILURE;
    }
    const std::wstring folder = WithSeparator(fields[0]);
    const devlibs::ServiceAccount given{Narrow(fields[1]), Narrow(fields[2])};
    const bool withAccount = !given.id.empty() || !given.password.empty();
    const std::wstring& keptFile = fields[3];

    // The account is checked before anything is written: a wrong one fails the
    // installation, which then rolls back whole.
    devlibs::ServiceAccount scrambled;
    std::string why;
    if (withAccount && !devlibs::ScrambleServiceAccount(given, &scrambled, &why)) {
        Report(install, INSTALLMESSAGE_ERROR,
               L"SERVICEID, SERVICEPASSWORD: " + Widen(why) + L" (clear, or as varnox-scramble prints them)");
        return ERROR_INSTALL_FAILURE;
    }
    std::string kept;
    if (!keptFile.empty() && !ReadWhole(keptFile, &kept)) {
        Report(install, INSTALLMESSAGE_ERROR, L"SetUpProfile: cannot read the kept " + std::wstring(kProfile) + L" " + keptFile);
        return ERROR_INSTALL_FAILURE;
    }

    // What the rollback needs, before anything changes: the file as it is, or a note
    // that there is none.
    const std::wstring profile = folder + kProfile;
    if (copy.empty() || !(Exists(profile) ? CopyFileW(profile.c_str(), copy.c_str(), FALSE) != 0 : WriteWhole(none, {}))) {
        Report(install, INSTALLMESSAGE_ERROR, L"SetUpProfile: cannot keep a copy of " + profile + L" for a rollback in " + copy);
        return ERROR_INSTALL_FAILURE;
    }
    const UINT result = SetUp(install, folder, withAccount ? &scrambled : nullptr, kept);
    // A failure undoes its own part at once (also where rollback is switched off).
    if (result != ERROR_SUCCESS) UndoSetUp(install, folder, keptFile);
    return result;
}

extern "C" __declspec(dllexport) UINT __stdcall SetUpProfileRollback(MSIHANDLE install) {
    const std::vector<std::wstring> fields = Fields(Property(install, L"CustomActionData"));
    if (fields.size() != 2 || !FullFolder(fields[0])) {
        Report(install, INSTALLMESSAGE_INFO, L"SetUpProfile (rollback): no full installation folder given; nothing done");
        return ERROR_SUCCESS;
    }
    UndoSetUp(install, WithSeparator(fields[0]), fields[1]);
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall SetUpProfileCommit(MSIHANDLE install) {
    const std::vector<std::wstring> fields = Fields(Property(install, L"CustomActionData"));
    for (const wchar_t* use : {L"setup", L"setup-none"}) {
        const std::wstring copy = UndoFile(install, use);
        if (!copy.empty()) DeleteFileW(copy.c_str());
    }
    if (fields.size() == 2 && !fields[1].empty()) DeleteFileW(fields[1].c_str());
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveProfile(MSIHANDLE install) {
    // As in SetUpProfile: nothing an earlier run left may be put back by this one's rollback.
    const std::wstring aside = UndoFile(install, L"remove");
    if (!aside.empty()) DeleteFileW(aside.c_str());
    const std::wstring data = Property(install, L"CustomActionData");
    // Never fails an uninstallation: a file left behind is the lesser harm.
    if (!FullFolder(data)) {
        Report(install, INSTALLMESSAGE_INFO,
               L"RemoveProfile: the installation folder (INSTALLDIR) is empty or not a full path: \"" + data +
                   L"\"; nothing deleted");
        return ERROR_SUCCESS;
    }
    const std::wstring profile = WithSeparator(data) + kProfile;
    DeleteFileW((profile + L".new").c_str());
    if (!Exists(profile)) return ERROR_SUCCESS;
    // Moved aside, not deleted, until the uninstallation is committed.
    if (aside.empty() || !MoveOver(profile, aside)) {
        Report(install, INSTALLMESSAGE_INFO, L"RemoveProfile: cannot move " + profile + L" to " + aside + L"; it is left");
        return ERROR_SUCCESS;
    }
    Report(install, INSTALLMESSAGE_INFO, L"RemoveProfile: " + profile + L" deleted");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveProfileRollback(MSIHANDLE install) {
    const std::wstring data = Property(install, L"CustomActionData");
    const std::wstring aside = UndoFile(install, L"remove");
    if (!FullFolder(data) || aside.empty() || !Exists(aside)) return ERROR_SUCCESS;
    const std::wstring folder = WithSeparator(data);
    MakeFolders(folder);
    if (MoveOver(aside, folder + kProfile))
        Report(install, INSTALLMESSAGE_INFO, L"RemoveProfile (rollback): " + folder + kProfile + L" put back");
    else
        Report(install, INSTALLMESSAGE_INFO, L"RemoveProfile (rollback): cannot put back " + folder + kProfile + L" from " + aside);
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveProfileCommit(MSIHANDLE install) {
    const std::wstring aside = UndoFile(install, L"remove");
    if (!aside.empty()) DeleteFileW(aside.c_str());
    return ERROR_SUCCESS;
}
