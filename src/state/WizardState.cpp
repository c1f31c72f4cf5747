#include "state/WizardState.h"

#include <cstring>

WizardStateRecord WizardState;

void ResetWizardState() {
    WizardState = WizardStateRecord{};
}

const char* const AppStrings[16] = {
    "VARNOXベース基本設定ウィザード",  // 0 program title
    "VARNOX.INI",                      // 1 profile file
    "VxSysWiz.log",                    // 2 report log
    "QLNSYS.dll",                      // 3 device access library
    "VxStat.dll",                      // 4 status library
    "", "", "", "", "", "", "",        // 5-11 sibling tools; not read here
    "VARNOX",                          // 12 product name
    "Software\\Orvan",                 // 13 registry root under the current user
    "",                                // 14 not read here
    "KobalWL Utilities",               // 15 registry subkey shared with the sibling tools
};

const char* const ModeNames[5] = {
    "ダイヤルアップモード",
    "無線HUBモード",
    "ローカルルータモード",
    "PPPoEモード",
    "PPPoAモード",
};

const AccountRecord DefaultAccount = {"Admin", ""};

size_t SjisPrefixLength(const char* src, size_t maxBytes) {
    size_t i = 0;
    while (i < maxBytes && src[i] != '\0') {
        size_t width = IsSjisLeadByte(static_cast<unsigned char>(src[i])) ? 2 : 1;
        // A lead byte whose trail byte is missing or beyond the limit is left out whole.
        if (width == 2 && (i + 1 >= maxBytes || src[i + 1] == '\0')) break;
        i += width;
    }
    return i;
}

size_t CopyText(char* dst, size_t dstSize, const char* src) {
    if (dstSize == 0) return 0;
    size_t n = src ? SjisPrefixLength(src, dstSize - 1) : 0;
    // memmove: callers sometimes copy a field onto itself or a tail of itself.
    if (n) std::memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}
