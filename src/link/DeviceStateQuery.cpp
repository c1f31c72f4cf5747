#include "link/DeviceStateQuery.h"

#include <cstring>

#include "link/CommandChannel.h"
#include "link/TextRoutines.h"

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

enum class ModemReply { Answered, NoModem, Failed };

// One pass of the query: the channel it talks over and the state it fills in.
class Query {
public:
    Query(CommandChannel& channel, BaseState& state) : channel_(channel), s_(state) {}
    bool Run(bool readName);

private:
    bool ReadSystem(bool readName);
    bool ReadDeviceStatus(bool& internalModem);
    bool ReadPppoeHub();
    bool ReadModemId(bool internalModem);
    bool ReadLineState(bool internalModem);
    void AdjustModeForInternalModem();

    bool Shell(const char* command, int timeoutMs);
    ModemReply Modem(const char* command, bool internalModem);
    const char* ModemAnswer() const;
        template <size_t N>
    int ReadField(const char* name, int limit, const Keyword (&keywords)[N], int other, int absent) const;

    CommandChannel& channel_;
    BaseState& s_;
};

template <size_t N>
int Query::ReadField(const char* name, int limit, const Keyword (&keywords)[N], int other,
                     int absent) const {
    char value[SysFieldLimit];
    if (!FindReplyField(name, channel_.Reply(), value, limit)) return absent;
    return ClassifyValue(value, keywords, other);
}

bool Query::Shell(const char* command, int timeoutMs) {
    return channel_.SendShellCommand(command, timeoutMs) == 0;
}

// A base that reports no internal modem refuses modem commands ("ERROR"); that is its
// answer, not a failure, or such a base could never be set up.
ModemReply Query::Modem(const char* command, bool internalModem) {
    int result = channel_.SendAtCommand(command, ModemQueryTimeoutMs);
    if (result == 0) return ModemReply::Answered;
    if (result == 1 && !internalModem) return ModemReply::NoModem;
    return ModemReply::Failed;
}

// The modem's answer behind the echo and the line breaks after it; nullptr when the
// reply is shorter than the echo.
const char* Query::ModemAnswer() const {
    const char* reply = channel_.Reply();
    if (std::strlen(reply) < AtEchoLength) return nullptr;
    const char* p = reply + AtEchoLength;
    while (*p == '\r' || *p == '\n') ++p;
    return p;
}

bool Query::ReadSystem(bool readName) {
    if (!Shell("show sys", StateQueryTimeoutMs)) return false;
    s_.SysMode = ReadField("MODE", SysFieldLimit, ModeKeywords, ModeHub, ModeDialup);
    char name[SysFieldLimit];
    if (readName && FindReplyField("NAME", channel_.Reply(), name, SysFieldLimit)) {
        CopyText(s_.DeviceName, name);
        s_.NameRead = true;
    }
    s_.AdslMode = ReadField("ADSLMODE", SysFieldLimit, AdslModeKeywords, AdslModeOther, AdslModeUnknown);
    const Keyword included[] = {{"include", 1}};
    s_.AdslIncluded = ReadField("ADSL", SysFieldLimit, included, 0, 0);
    return true;
}

// internalModem: whether the base itself (not an override) reports an internal modem.
bool Query::ReadDeviceStatus(bool& internalModem) {
    if (!Shell("show status device", StateQueryTimeoutMs)) return false;
    int baseType = ReadField("SYSTEM\r\n     MODE", SysFieldLimit, BaseTypeKeywords, BaseOtherType, BaseOtherType);
    s_.BaseType = Overridden(baseType, WizardState.BaseTypeOverride);
    int modemType = ReadField("     ADSL_MODEM", SysFieldLimit, ModemTypeKeywords, ModemNone, ModemNone);
    s_.ModemType = Overridden(modemType, WizardState.ModemTypeOverride);
    internalModem = modemType == ModemInternal;
    return true;
}

bool Query::ReadPppoeHub() {
    if (!Shell("show pppoe hub", StateQueryTimeoutMs)) return false;
    s_.PppoeHub = ReadField("HUB", HubFieldLimit, EtherKeywords, 1, -1);
    s_.PppoeChange = ReadField("CHANGE", HubFieldLimit, EtherKeywords, 1, -1);
    return true;
}

bool Query::ReadModemId(bool internalModem) {
    ModemReply kind = Modem("~I98", internalModem);
    if (kind == ModemReply::Failed) return false;
    const char* answer = kind == ModemReply::Answered ? ModemAnswer() : nullptr;
    CopyText(s_.ModemId, answer ? CutAtChar(answer, '\r', ModemIdLimit) : "");
    return true;
}

bool Query::ReadLineState(bool internalModem) {
    ModemReply kind = Modem("~I99", internalModem);
    if (kind == ModemReply::Failed) return false;
    const char* answer = kind == ModemReply::Answered ? ModemAnswer() : nullptr;
    s_.DslLineState = answer ? ClassifyValue(answer, LineStateKeywords, 2) : 2;
    return true;
}

// A base whose internal modem carries the line reports its PPPoE/PPPoA mode through the
// modem's settings rather than through "MODE".
void Query::AdjustModeForInternalModem() {
    if (s_.ModemType != ModemInternal || s_.AdslIncluded != 1) return;
    if (s_.AdslMode == AdslModePppoe) s_.SysMode = ModePppoe;
    if (s_.AdslMode == AdslModePppoa) s_.SysMode = ModePppoa;
}

bool Query::Run(bool readName) {
    bool internalModem = false;
    if (!ReadSystem(readName) || !ReadDeviceStatus(internalModem) || !ReadPppoeHub() ||
        !ReadModemId(internalModem) || !ReadLineState(internalModem))
        return false;
    // Brings the shell back to a bare prompt; what it answers does not matter.
    Shell("", ClosingCommandTimeoutMs);
    AdjustModeForInternalModem();
    return true;
}

}  // namespace

bool QueryDeviceState(CommandChannel& channel, bool readName, BaseState& state) {
    return Query(channel, state).Run(readName);
}
