#include "store/AdslProfiles.h"

#include <cstring>

#include "platform/Platform.h"
#include "state/WizardState.h"
#include "store/ProfileText.h"

namespace {

constexpr uint32_t SectionListSize = 1280;

bool IsOwnSection(const char* section) {
    return SameTextIgnoringCase(section, AppStrings[AppProductName]);
}

// A list that did not fit ends in a name cut short, which would read as a profile of a
// section that does not exist; names that do not fit are left out whole instead.
void DropCutName(char* list, uint32_t length) {
    list[length] = '\0';
    list[length + 1] = '\0';
    uint32_t last = length;
    while (last > 0 && list[last - 1] != '\0') --last;
    list[last] = '\0';
}

void ReadProfile(const char* section, AdslProfile& profile) {
    const char* ini = WizardState.IniPath;
    char text[ProfileTextSize];

    platform::ReadProfileString(section, "Name", "", text, sizeof text, ini);
    CopyText(profile.Name, text[0] ? text : section);

    // A missing key means the defaults; a key present but empty means the other choice.
    platform::ReadProfileString(section, "SysMode", "pppoa", text, sizeof text, ini);
    profile.SysMode = SameTextIgnoringCase(text, "pppoa") ? ModePppoa : ModePppoe;

    platform::ReadProfileString(section, "Capsule", "LLC", text, sizeof text, ini);
    profile.Capsule = SameTextIgnoringCase(text, "LLC") ? EncapsulationLlc : EncapsulationVcMux;

    profile.UpVCI = static_cast<int32_t>(platform::ReadProfileInt(section, "UpVCI", 0, ini));
    profile.UpVPI = static_cast<int32_t>(platform::ReadProfileInt(section, "UpVPI", 0, ini));
}

}  // namespace

int LoadAdslProfiles() {
    std::memset(WizardState.AdslProfiles, 0, sizeof WizardState.AdslProfiles);

    char sections[SectionListSize] = {};
    uint32_t length = platform::ReadProfileSectionNames(sections, sizeof sections,
                                                        WizardState.IniPath);
    if (length >= SectionListSize - 2) DropCutName(sections, SectionListSize - 2);
    if (sections[0] == '\0') return 0;

    int count = 0;
    for (const char* name = sections; *name && count < AdslProfileCount;
         name += std::strlen(name) + 1) {
        if (IsOwnSection(name)) continue;
        ReadProfile(name, WizardState.AdslProfiles[count++]);
    }
    return 1;
}
