// The one process-wide record of the wizard and the constant tables beside it.
//
// Every unit reads and writes the fields directly, by name, on the user-interface
// thread. Texts are NUL-terminated Shift-JIS bytes in fixed buffers; writers copy into
// them with CopyText() (bounded, never splitting a double-byte character).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui {
class Form;
}

// Operation mode codes, shared by SysMode, SelectedMode, ModeNames and the base's mode
// commands (link/).
enum ModeCode : int32_t {
    ModeDialup = 0,
    ModeHub = 1,
    ModeLocalRouter = 2,
    ModePppoe = 3,
    ModePppoa = 4,
};

// LineType: the kind of Internet line the base is connected to.
enum LineCode : int32_t { LineAdsl = 0, LineCatv = 1, LineFtth = 2, LineLan = 3 };

// BaseType: the base's system mode as the state query reads it.
enum BaseTypeCode : int32_t { BaseIncludeTa = 0, BaseAdapter = 1, BaseOtherType = 2 };

// ModemType: what the base says of an ADSL modem ("include", "internal", neither).
enum ModemTypeCode : int32_t { ModemNone = 0, ModemIncluded = 1, ModemInternal = 2 };

// AdslMode: the internal modem's own mode ("ADSLMODE"); -1 when the base gives none.
enum AdslModeCode : int32_t { AdslModeUnknown = -1, AdslModeOther = 0, AdslModePppoe = 1, AdslModePppoa = 2 };

// AtmSetting.Encapsulation and AdslProfile.Capsule.
enum EncapsulationCode : int32_t { EncapsulationLlc = 0, EncapsulationVcMux = 1 };

// SecurityState: what the login probe found out.
enum SecurityStateCode : int32_t {
    SecurityProbeFailed = -1,
    SecurityNoPassword = 0,
    SecurityPasswordSet = 1,
};

// One provider preset read from VARNOX.INI.
struct AdslProfile {
    char Name[128];
    int32_t SysMode;  // 4 PPPoA, 3 PPPoE
    int32_t Capsule;  // EncapsulationCode
    int32_t UpVCI;
    int32_t UpVPI;
};
constexpr int AdslProfileCount = 30;

// The internal modem's connection (ATM entry 1).
struct AtmSettingRecord {
    char Name[128];
    int32_t Encapsulation;  // EncapsulationCode
    int32_t Vci;            // 32..1023
    int32_t Vpi;            // 0..255
};

// The longest forward path pushes six pages; room for a few more costs nothing.
constexpr int PageHistoryCapacity = 8;
struct PageHistoryRecord {
    ui::Form* Pages[PageHistoryCapacity];
    int32_t Depth;
};

// The installation's service login, in the scrambled form the device access library
// expects (10-byte texts). Never unscrambled, logged or shown by the wizard.
struct ServiceAccountRecord {
    char Id[10];
    char Password[10];
};

struct WizardStateRecord {
    // Start-up options
    int32_t DebugMode = 0;
    int32_t NoDeviceMode = 0;
    int32_t OsType = 0;
    int32_t AfterInstall = 1;
    int32_t SetupStage = 0;
    int32_t BaseTypeOverride = -1;
    int32_t ModemTypeOverride = -1;
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;

    // Files and paths
    char ProgramDir[320] = {};
    char IniPath[320] = {};

    // Accounts: the installation's service login; the administrator password the user
    // typed when the base asked for it
    ServiceAccountRecord ServiceAccount = {};
    char LoginPassword[128] = {};

    // State of the base, as the login probe read it and the pages show it
    int32_t SysMode = 0;
    char DeviceName[320] = {};
    int32_t AdslMode = 0;
    int32_t AdslIncluded = 0;
    int32_t BaseType = 0;
    int32_t ModemType = 0;
    int32_t PppoeHub = 0;
    int32_t PppoeChange = 0;
    char ModemId[128] = {};
    int32_t DslLineState = 0;
    int32_t SecurityState = 0;

    // The user's choices
    char NewPassword[320] = {};
    int32_t LineType = 0;
    int32_t UseDialup = 0;
    int32_t UseInternalModem = 0;
    int32_t SelectedMode = 0;
    AtmSettingRecord AtmSetting = {};
    AdslProfile AdslProfiles[AdslProfileCount] = {};

    // Navigation
    PageHistoryRecord PageHistory = {};
};

extern WizardStateRecord WizardState;

// Puts the record back to its initial values (tests; a new run of the unattended runner).
void ResetWizardState();

// ---- Constant tables ----------------------------------------------------------------
// AppStrings: 16 entries; the ones nothing reads are empty. Entry 0 is a display text
// and held in UTF-8 like every text of the form model; the others are plain ASCII, the
// same bytes in Shift-JIS.
enum AppStringIndex {
    AppTitle = 0,
    AppIniFile = 1,
    AppLogFile = 2,
    AppDeviceLibrary = 3,
    AppStatusLibrary = 4,
    AppProductName = 12,
    AppRegistryRoot = 13,
    AppRegistrySubkey = 15,
};
extern const char* const AppStrings[16];

// Display names of the mode codes, in code order (UTF-8).
extern const char* const ModeNames[5];

struct AccountRecord {
    const char* Id;
    const char* Password;
};
// The base's factory login.
extern const AccountRecord DefaultAccount;

// The status library's index of this wizard.
constexpr int32_t WizardStatusIndex = 3;
// Progress value of a finished wizard.
constexpr int32_t ProgressFinished = 0xFFFF;

// ---- Bounded Shift-JIS copies ---------------------------------------------------------
// True when b starts a double-byte Shift-JIS character.
constexpr bool IsSjisLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// Copies src into dst (dstSize bytes), at most dstSize - 1 bytes, always terminated, and
// never ends the copy on the first byte of a double-byte character. Returns the number
// of bytes copied.
size_t CopyText(char* dst, size_t dstSize, const char* src);
template <size_t N>
size_t CopyText(char (&dst)[N], const char* src) {
    return CopyText(dst, N, src);
}
// The length of the longest prefix of src, at most maxBytes, that does not end inside
// a double-byte character.
size_t SjisPrefixLength(const char* src, size_t maxBytes);
