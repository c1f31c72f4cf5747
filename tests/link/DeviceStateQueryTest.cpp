/*
 * Checks how QueryDeviceState turns the text answers of a base into the numbers and strings of a
 * BaseState. A fake shell maps each command to its output; a test changes some outputs, runs the
 * query and compares the fields. The query sends its commands in a fixed order and stops at the
 * first failure that counts, so later fields keep their old values. Base mode, modem type and
 * modem mode are read separately and then combined, which is why one changed line can alter
 * several fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeShell.h"
#include "link/CommandChannel.h"
#include "link/DeviceStateQuery.h"
#include "state/WizardState.h"

namespace {

class DeviceStateQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Install();
        shell = fake::StandardShell();
    }
    void TearDown() override { fake::Uninstall(); }

    // Installs the shell right before the query, so that outputs changed by the test after SetUp
    // are the ones served.
    bool Query(bool readName = true) {
        shell.Install();
        return QueryDeviceState(channel, readName, state);
    }

    fake::Shell shell;
    CommandChannel channel;
    // Kept between the rows of a loop and not cleared there. An expected -1 after a row that set
    // the field shows that the query itself resets what it does not find.
    BaseState state;
};

TEST_F(DeviceStateQueryTest, ReadsEveryFieldOfAnInternalModemBase) {
    EXPECT_TRUE(Query());
    EXPECT_STREQ(state.DeviceName, "base-1");
    // MODE alone would give 2 for router2. The modem is internal, included and in PPPoE mode, so
    // the result becomes ModePppoe.
    EXPECT_EQ(state.SysMode, ModePppoe);  // router2, adjusted by the modem's mode
    EXPECT_EQ(state.AdslMode, 1);
    EXPECT_EQ(state.AdslIncluded, 1);
    EXPECT_EQ(state.BaseType, 0);
    EXPECT_EQ(state.ModemType, 2);
    EXPECT_EQ(state.PppoeHub, 0);
    EXPECT_EQ(state.PppoeChange, 1);
    EXPECT_STREQ(state.ModemId, "VXR27PL rev 1.2");
    EXPECT_EQ(state.DslLineState, 0);
    // The modem is asked last, and the empty shell line goes out after its two AT commands.
    EXPECT_EQ(fake::SentLines(),
              (std::vector<std::string>{"show sys\r", "show status device\r", "show pppoe hub\r",
                                        "AT~I98\r", "AT~I99\r", "\r"}));
}

// adslMode is 1 for pppoe, 2 for pppoa and -1 without an ADSLMODE line. adslIncluded is 1 only
// when the value found for ADSL is include, so a missing line reads as 0.
struct ModeCase {
    const char* name;
    const char* showSys;
    const char* modem;  // value of the ADSL_MODEM line
    int sysMode, adslMode, adslIncluded;
};

const ModeCase ModeCases[] = {
    {"router4 is not router", "MODE ... router4\r\nADSL ... exclude", "none", 4, -1, 0},
    {"router", "MODE ... router\r\nADSL ... exclude", "none", 0, -1, 0},
    {"router3", "MODE ... router3", "none", 3, -1, 0},
    {"any other mode", "MODE ... bridge", "none", 1, -1, 0},
    {"no MODE line reads as router", "NAME ... x\r\nADSL ... include", "none", 0, -1, 1},
    {"internal modem in PPPoE overrides MODE",
     "MODE ... router4\r\nADSL ... include\r\nADSLMODE ... pppoe", "internal", 3, 1, 1},
    {"internal modem in PPPoA", "MODE ... router2\r\nADSL ... include\r\nADSLMODE ... pppoa",
     "internal", 4, 2, 1},
    {"internal modem without ADSLMODE keeps MODE", "MODE ... router2\r\nADSL ... include",
     "internal", 2, -1, 1},
    {"modem excluded keeps MODE",
     "MODE ... router2\r\nADSL ... exclude\r\nADSLMODE ... pppoe", "internal", 2, 1, 0},
    {"include-type modem keeps MODE",
     "MODE ... router2\r\nADSL ... include\r\nADSLMODE ... pppoe", "include", 2, 1, 1},
    {"first occurrence: ADSL found inside ADSLMODE",
     "MODE ... router2\r\nADSLMODE ... pppoe\r\nADSL ... include", "internal", 2, 1, 0},
};

// The modem's mode replaces MODE only if the modem is internal, ADSL is included and ADSLMODE is
// known: router4 with pppoe then gives 3, and router2 with pppoa gives 4. In the last row the
// search for ADSL stops inside ADSLMODE and reads pppoe, which is not include, so the mode stays
// 2.
TEST_F(DeviceStateQueryTest, ModeFromShowSysAndTheModem) {
    for (const ModeCase& c : ModeCases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        shell.outputs["show sys"] = c.showSys;
        shell.outputs["show status device"] =
            std::string("SYSTEM\r\n     MODE ... Adapter\r\n     ADSL_MODEM ... ") + c.modem;
        EXPECT_TRUE(Query());
        EXPECT_EQ(state.SysMode, c.sysMode);
        EXPECT_EQ(state.AdslMode, c.adslMode);
        EXPECT_EQ(state.AdslIncluded, c.adslIncluded);
    }
}

// An override of -1 means none, while 0 is a real value: the last row replaces an internal modem,
// 2, by 0. Without overrides an Adapter is base type 1 and an unknown name 2.
struct DeviceCase {
    const char* name;
    const char* status;
    int baseOverride, modemOverride;
    int baseType, modemType;
};

const DeviceCase DeviceCases[] = {
    {"adapter with include modem",
     "SYSTEM\r\n     MODE ... Adapter\r\n     ADSL_MODEM ... include", -1, -1, 1, 1},
    {"other type, no modem line", "SYSTEM\r\n     MODE ... Bridge-X", -1, -1, 2, 0},
    {"MODE not under SYSTEM does not count", "LAN\r\n     MODE ... Adapter", -1, -1, 2, 0},
    {"overrides replace what the base says",
     "SYSTEM\r\n     MODE ... Include-TA\r\n     ADSL_MODEM ... internal", 1, 0, 1, 0},
};

// MODE counts only below the SYSTEM heading, so the same line under LAN gives the type of an
// unknown base.
TEST_F(DeviceStateQueryTest, BaseAndModemType) {
    for (const DeviceCase& c : DeviceCases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        WizardState.BaseTypeOverride = c.baseOverride;
        WizardState.ModemTypeOverride = c.modemOverride;
        shell.outputs["show status device"] = c.status;
        EXPECT_TRUE(Query());
        EXPECT_EQ(state.BaseType, c.baseType);
        EXPECT_EQ(state.ModemType, c.modemType);
    }
}

// For the hub, adsl is 1, ether 0 and a missing line -1. The line state is 0 for "No DSL", 1 for
// "CE" and 2 for other text.
struct ModemCase {
    const char* name;
    const char* hub;
    const char* lineState;
    int pppoeHub, pppoeChange, dslLineState;
};

const ModemCase ModemCases[] = {
    {"adsl hub, line CE", "HUB ... adsl\r\nCHANGE ... ether", "CE 1024/512", 1, 0, 1},
    {"no hub lines, both words in the line state", "NOTHING", "No DSL (CE)", -1, -1, 0},
    {"other line state", "HUB ... ether", "Training", 0, -1, 2},
};

// "No DSL (CE)" contains both words and must give 0, so "No DSL" has to be looked for before "CE".
TEST_F(DeviceStateQueryTest, PppoeHubAndLineState) {
    for (const ModemCase& c : ModemCases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        shell.outputs["show pppoe hub"] = c.hub;
        shell.lineState = c.lineState;
        EXPECT_TRUE(Query());
        EXPECT_EQ(state.PppoeHub, c.pppoeHub);
        EXPECT_EQ(state.PppoeChange, c.pppoeChange);
        EXPECT_EQ(state.DslLineState, c.dslLineState);
    }
}

// A name the caller has already put in must survive, and NameRead tells it that the text did not
// come from the base.
TEST_F(DeviceStateQueryTest, DeviceNameOnlyWhenAskedFor) {
    std::strcpy(state.DeviceName, "mine");
    EXPECT_TRUE(Query(false));
    EXPECT_STREQ(state.DeviceName, "mine");
    EXPECT_FALSE(state.NameRead);
}

TEST_F(DeviceStateQueryTest, ModemIdIsCutAt126Characters) {
    shell.modemId = std::string(200, 'M');
    EXPECT_TRUE(Query());
    EXPECT_EQ(std::string(state.ModemId), std::string(126, 'M'));
}

// What a failed command leaves: the fields read before it are new, the rest are old.
TEST_F(DeviceStateQueryTest, FailingCommandEndsTheQuery) {
    // 7 is a value the query does not produce, so a field that still holds it was not written.
    auto markFields = [this] {
        state.BaseType = 7;
        state.ModemType = 7;
        state.PppoeHub = 7;
        state.PppoeChange = 7;
        state.DslLineState = 7;
        std::strcpy(state.ModemId, "old");
    };
    struct Case {
        const char* name;
        const char* failing;
        bool refused;  // else silent
        int baseType;
    };
    const Case cases[] = {
        {"show pppoe hub refused", "show pppoe hub", true, 1},
        {"show pppoe hub silent", "show pppoe hub", false, 1},
        {"show status device refused, override not applied", "show status device", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        markFields();
        WizardState.BaseTypeOverride = 1;
        // Works on a copy, so the command broken in one row answers again in the next.
        fake::Shell failing = shell;
        // The two ways to fail: an ERROR answer ends the command at once, while a command without
        // an entry gets no answer and runs into its time-out.
        if (c.refused)
            failing.outputs[c.failing] = "ERROR";
        else
            failing.outputs.erase(c.failing);
        failing.Install();
        EXPECT_FALSE(QueryDeviceState(channel, true, state));
        EXPECT_EQ(state.SysMode, ModeLocalRouter);  // read, but never adjusted
        // The override 1 is applied once "show status device" has been read, even if the hub
        // command fails after it. If the status command itself fails, the old 7 stays.
        EXPECT_EQ(state.BaseType, c.baseType);
        EXPECT_EQ(state.PppoeHub, 7);
        EXPECT_EQ(state.PppoeChange, 7);
        EXPECT_STREQ(state.ModemId, "old");
        EXPECT_EQ(state.DslLineState, 7);
    }
}

TEST_F(DeviceStateQueryTest, ModemRefusalCountsOnlyForAnInternalModem) {
    shell.modemId = "";  // the modem answers ERROR
    shell.lineState = "";
    state.DslLineState = 7;
    // The standard shell reports an internal modem, so its ERROR fails the query and the line
    // state keeps its mark.
    EXPECT_FALSE(Query());
    EXPECT_EQ(state.DslLineState, 7);

    fake::Install();
    // With no modem reported, the same refusals are expected and the query succeeds. The modem ID
    // is then emptied and the line state set to 2, so nothing old is left in them.
    shell.outputs["show status device"] = "SYSTEM\r\n     MODE ... Adapter\r\n     ADSL_MODEM ... none";
    WizardState.ModemTypeOverride = 2;  // an override does not make the base's modem real
    std::strcpy(state.ModemId, "old");
    EXPECT_TRUE(Query());
    EXPECT_STREQ(state.ModemId, "");
    EXPECT_EQ(state.DslLineState, 2);
    EXPECT_EQ(state.ModemType, 2);
}

}  // namespace
