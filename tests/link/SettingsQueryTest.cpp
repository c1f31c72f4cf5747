// The runner's reading of the WAN entry and the ATM entry: fields pinned to the start of
// their line (an entry name may hold "VC" or "MODE"), a base without a modem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeShell.h"
#include "link/CommandChannel.h"
#include "link/SettingsQuery.h"

namespace {

// One answer pair from the base and what must be read from it. When atmRead is false the test
// skips the four ATM fields, so their values in such a row only fill the initializer.
struct Case {
    const char* name;
    const char* wan;  // output of "show wan 22"
    const char* atm;  // output of "show atm 1"; nullptr: not asked (no modem)
    bool read;
    int wanMode;
    bool atmRead;
    const char* atmName;
    int encapsulation, vci, vpi;
};

// In the second row the entry name itself contains "UPVCI 9"; a search not tied to the start of a
// line would yield 9 where 1023 is expected. In the fourth, "3x" makes the whole ATM entry count
// as unread although its other fields are well formed, and the WAN result stays true. An unknown
// mode word still counts as a read entry, with WanMode -1.
const Case Cases[] = {
    {"factory entries", "ENTRY ....... 22\r\nMODE ........ lan",
     "ENTRY ....... 1\r\nNAME ........ ADSL\r\nVC .......... llcencap\r\nUPVCI ....... 32\r\nUPVPI ....... 0", true,
     ModeLocalRouter, true, "ADSL", EncapsulationLlc, 32, 0},
    {"a name holding the field names", "ENTRY ....... 22\r\nMODE ........ pppoe",
     "ENTRY ....... 1\r\nNAME ........ MODE VC UPVCI 9\r\nVC .......... vcmulti\r\nUPVCI ....... 1023\r\nUPVPI ....... 255",
     true, ModePppoe, true, "MODE VC UPVCI 9", EncapsulationVcMux, 1023, 255},
    {"the modem refuses the ATM entry", "ENTRY ....... 22\r\nMODE ........ pppoa", "ERROR", true, ModePppoa, false,
     "", EncapsulationLlc, 0, 0},
    {"a VCI that is no number", "ENTRY ....... 22\r\nMODE ........ hub",
     "ENTRY ....... 1\r\nNAME ........ x\r\nVC .......... llcencap\r\nUPVCI ....... 3x\r\nUPVPI ....... 0", true,
     ModeHub, false, "", EncapsulationLlc, 0, 0},
    {"no modem: the ATM entry is not asked for", "ENTRY ....... 22\r\nMODE ........ dialup", nullptr, true, ModeDialup,
     false, "", EncapsulationLlc, 0, 0},
    {"an unknown WAN mode", "ENTRY ....... 22\r\nMODE ........ bridge", nullptr, true, -1, false, "", 0, 0, 0},
    {"the WAN entry refused", "ERROR", nullptr, false, -1, false, "", 0, 0, 0},
};

TEST(SettingsQueryTest, ReadsTheWanAndAtmEntries) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        fake::Install();
        fake::Shell shell = fake::StandardShell();
        shell.outputs["show wan 22"] = c.wan;
        if (c.atm) shell.outputs["show atm 1"] = c.atm;
        shell.Install();
        CommandChannel channel;
        // New for each row, so a value read for one row cannot satisfy the next.
        BaseSettings settings;
        EXPECT_EQ(QueryBaseSettings(channel, c.atm != nullptr, settings), c.read);
        EXPECT_EQ(settings.WanMode, c.wanMode);
        EXPECT_EQ(settings.AtmRead, c.atmRead);
        if (c.atmRead) {
            EXPECT_STREQ(settings.AtmName, c.atmName);
            EXPECT_EQ(settings.AtmEncapsulation, c.encapsulation);
            EXPECT_EQ(settings.AtmVci, c.vci);
            EXPECT_EQ(settings.AtmVpi, c.vpi);
        }
        // The whole list is compared, so an extra, missing or reordered command fails too. The ATM
        // command is expected only after a WAN entry that could be read.
        std::vector<std::string> sent{"show wan 22\r"};
        if (c.atm && c.read) sent.push_back("show atm 1\r");
        EXPECT_EQ(fake::SentLines(), sent);
        fake::Uninstall();
    }
}

}  // namespace
