#include "link/DeviceStateQuery.h"

#include <cstring>

#include "link/CommandChannel.h"
#include "link/TextRoutines.h"
#include "state/WizardState.h"

namespace {

// Value limits of the field look-ups.
constexpr int SysFieldLimit = 320;
constexpr int HubFieldLimit = 128;
// The modem echoes "AT" and the four command characters before its answer.
constexpr size_t AtEchoLength = 6;
constexpr int ModemIdLimit = 127;

// A keyword and the code it gives. Tables are searched in order and the first keyword
// contained in the value decides, so a keyword that contains another comes first.
struct Keyword {
    const char* text;
    int code;
};

const Keyword ModeKeywords[] = {{"router4", ModePppoa}, {"router3", ModePppoe},
                                {"router2", ModeLocalRouter}, {"router", ModeDialup}};
const Keyword AdslModeKeywords[] = {{"pppoa", AdslModePppoa}, {"pppoe", AdslModePppoe}};
const Keyword BaseTypeKeywords[] = {{"Include-TA", BaseIncludeTa}, {"Adapter", BaseAdapter}};
const Keyword ModemTypeKeywords[] = {{"internal", ModemInternal}, {"include", ModemIncluded}};
const Keyword EtherKeywords[] = {{"ether", 0}};
const Keyword LineStateKeywords[] = {{"No DSL", 0}, {"CE", 1}};

template <size_t N>
int ClassifyValue(const char* value, const Keyword (&keywords)[N], int other) {
    for (const Keyword& k : keywords)
        if (std::strstr(value, k.text) != nullptr) return k.code;
    return other;
}

// The code of the field's value, `absent` when the reply lacks the field.
template <size_t N>
int ReadField(const char* name, int limit, const Keyword (&keywords)[N], int other,
              int absent) {
    char value[SysFieldLimit];
    if (!FindReplyField(name, WizardState.ReplyBuffer, value, limit)) return absent;
    return ClassifyValue(value, keywords, other);
}

bool Shell(const char* command, int timeoutMs) {
    return SendShellCommand(command, WizardState.ReplyBuffer, sizeof WizardState.ReplyBuffer,
                            timeoutMs, WizardState.PromptPatterns) == 0;
}

enum class ModemReply { Answered, NoModem, Failed };

// A base that reports no internal modem refuses modem commands ("ERROR"); that is its
// answer, not a failure, or such a base could never be set up.
ModemReply Modem(const char* command, bool internalModem) {
    int result = SendAtCommand(command, WizardState.ReplyBuffer,
                               sizeof WizardState.ReplyBuffer, ModemQueryTimeoutMs);
    if (result == 0) return ModemReply::Answered;
    if (result == 1 && !internalModem) return ModemReply::NoModem;
    return ModemReply::Failed;
}

// The modem's answer behind the echo and the line breaks after it; nullptr when the
// reply is shorter than the echo.
const char* ModemAnswer() {
    const char* reply = WizardState.ReplyBuffer;
    if (std::strlen(reply) < AtEchoLength) return nullptr;
    const char* p = reply + AtEchoLength;
    while (*p == '\r' || *p == '\n') ++p;
    return p;
}

bool ReadSystem(int readName) {
    if (!Shell("show sys", StateQueryTimeoutMs)) return false;
    WizardState.SysMode = ReadField("MODE", SysFieldLimit, ModeKeywords, ModeHub, ModeDialup);
    char name[SysFieldLimit];
    if (readName && FindReplyField("NAME", WizardState.ReplyBuffer, name, SysFieldLimit))
        CopyText(WizardState.DeviceName, name);
    WizardState.AdslMode = ReadField("ADSLMODE", SysFieldLimit, AdslModeKeywords, AdslModeOther, AdslModeUnknown);
    const Keyword included[] = {{"include", 1}};
    WizardState.AdslIncluded = ReadField("ADSL", SysFieldLimit, included, 0, 0);
    return true;
}

// internalModem: whether the base itself (not an override) reports an internal modem.
bool ReadDeviceStatus(bool& internalModem) {
    if (!Shell("show status device", StateQueryTimeoutMs)) return false;
    int baseType = ReadField("SYSTEM\r\n     MODE", SysFieldLimit, BaseTypeKeywords, BaseOtherType, BaseOtherType);
    WizardState.BaseType = Overridden(baseType, WizardState.BaseTypeOverride);
    int modemType = ReadField("     ADSL_MODEM", SysFieldLimit, ModemTypeKeywords, ModemNone, ModemNone);
    WizardState.ModemType = Overridden(modemType, WizardState.ModemTypeOverride);
    internalModem = modemType == ModemInternal;
    return true;
}

bool ReadPppoeHub() {
    if (!Shell("show pppoe hub", StateQueryTimeoutMs)) return false;
    WizardState.PppoeHub = ReadField("HUB", HubFieldLimit, EtherKeywords, 1, -1);
    WizardState.PppoeChange = ReadField("CHANGE", HubFieldLimit, EtherKeywords, 1, -1);
    return true;
}

bool ReadModemId(bool internalModem) {
    ModemReply kind = Modem("~I98", internalModem);
    if (kind == ModemReply::Failed) return false;
    const char* answer = kind == ModemReply::Answered ? ModemAnswer() : nullptr;
    CopyText(WizardState.ModemId, answer ? CutAtChar(answer, '\r', ModemIdLimit) : "");
    return true;
}

bool ReadLineState(bool internalModem) {
    ModemReply kind = Modem("~I99", internalModem);
    if (kind == ModemReply::Failed) return false;
    const char* answer = kind == ModemReply::Answered ? ModemAnswer() : nullptr;
    WizardState.DslLineState = answer ? ClassifyValue(answer, LineStateKeywords, 2) : 2;
    return true;
}

// A base whose internal modem carries the line reports its PPPoE/PPPoA mode through the
// modem's settings rather than through "MODE".
void AdjustModeForInternalModem() {
    if (WizardState.ModemType != ModemInternal || WizardState.AdslIncluded != 1) return;
    if (WizardState.AdslMode == AdslModePppoe) WizardState.SysMode = ModePppoe;
    if (WizardState.AdslMode == AdslModePppoa) WizardState.SysMode = ModePppoa;
}

}  // namespace

int QueryDeviceState(int readName) {
    bool internalModem = false;
    if (!ReadSystem(readName) || !ReadDeviceStatus(internalModem) || !ReadPppoeHub() ||
        !ReadModemId(internalModem) || !ReadLineState(internalModem))
        return 0;
    // Brings the shell back to a bare prompt; what it answers does not matter.
    Shell("", ClosingCommandTimeoutMs);
    AdjustModeForInternalModem();
    return 1;
}
