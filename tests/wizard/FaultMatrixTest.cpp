// The fault matrix of docs/reliability.md, held against the wizard: for each command the
// wizard sends (in the probe and in the registration) and each way a base can fail it,
// the table says how the run ends, and each cell here runs its case against
// varnox-basesim and compares. The channel's time-outs run on a fast test clock, so a
// silent base costs seconds, not minutes; the base keeps real time. One test case per
// cell: the cells run side by side, and the slowest (a restart the base never makes, which
// the wizard waits out to its limit) costs its own time only.
#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "link/Binding.h"
#include "link/Transport.h"
#include "pages/Basesecurity.h"
#include "pages/End.h"
#include "pages/Setting.h"
#include "support/BuildPaths.h"
#include "ui/UserInput.h"

namespace {

// Tick counter speed: the registration's 30 s time-out passes in 3 s, the state query's
// 15 s in 1.5 s; the 500 ms drain after an error reply still has 50 ms, which loopback
// easily meets.
constexpr uint32_t ClockSpeed = 10;
// A reply held back this long (real time) comes after every time-out the wizard applies.
constexpr int LateReplyMs = 5000;

struct MatrixRow {
    std::string phase;    // "probe" or "registration"
    std::string command;  // as the simulator's --fault matches it: the start of the line
    std::vector<std::string> outcomes;  // per kind, in the table's column order
};

const std::vector<std::string> Kinds = {"error", "drop", "silent", "delay"};

// One cell of the table: a command, a way the base fails it, how the run ends.
struct MatrixCell {
    MatrixRow row;
    size_t kind;  // into Kinds and row.outcomes
};

void PrintTo(const MatrixCell& cell, std::ostream* out) {
    *out << cell.row.phase << " " << cell.row.command << " " << Kinds[cell.kind];
}

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows of the table under "## Fault matrix": | phase | `command` | error | drop | silent | delay |
std::vector<MatrixRow> ReadMatrix() {
    std::ifstream in(support::BuildPath(VARNOX_SOURCE_DIR) / "docs" / "reliability.md");
    std::vector<MatrixRow> rows;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Fault matrix";
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream parts(line.substr(1));
        std::string cell;
        while (std::getline(parts, cell, '|')) cells.push_back(Trimmed(cell));
        if (cells.size() != 2 + Kinds.size() || cells[1].size() < 2 || cells[1].front() != '`') continue;
        MatrixRow row{cells[0], cells[1].substr(1, cells[1].size() - 2), {}};
        row.outcomes.assign(cells.begin() + 2, cells.begin() + 2 + static_cast<std::ptrdiff_t>(Kinds.size()));
        rows.push_back(row);
    }
    return rows;
}

std::vector<MatrixCell> ReadCells() {
    std::vector<MatrixCell> cells;
    for (const MatrixRow& row : ReadMatrix())
        for (size_t k = 0; k < Kinds.size(); ++k) cells.push_back({row, k});
    return cells;
}

std::string FaultOption(const std::string& command, const std::string& kind) {
    return command + "=" + kind + (kind == "delay" ? ":" + std::to_string(LateReplyMs) : "");
}

// A message as one table cell: the command a failure message names, else its text on one line.
std::string MessageCell(const std::string& text) {
    const std::string named = "コマンド：";
    const auto at = text.find(named);
    if (at != std::string::npos) return "stops: " + text.substr(at + named.size());
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return "stops: " + line;
}

class FaultMatrix : public WizardFixture, public ::testing::WithParamInterface<MatrixCell> {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        testclock::InstallFast(ClockSpeed);
    }

    // The probe as the security page's first showing runs it.
    std::string Probe() {
        ProbePending = 1;
        EnsurePage(frmBaseSecurity).Show();
        const auto boxes = front.MessageBoxes();
        switch (WizardState.SecurityState) {
            case SecurityNoPassword:
                return boxes.empty() ? "no password" : "no password, with a message";
            case SecurityPasswordSet:
                return boxes.empty() ? "password set" : "password set, with a message";
            default:
                return boxes.size() == 1 ? MessageCell(boxes[0].Text) : "unreachable";
        }
    }

    // Every command of the registration: a new base with the internal modem, PPPoE.
    std::string Register() {
        WizardState.SecurityState = SecurityNoPassword;
        WizardState.ModemType = 2;
        WizardState.UseInternalModem = 1;
        WizardState.SelectedMode = ModePppoe;
        CopyText(WizardState.AtmSetting.Name, "eAccess PPPoE");
        WizardState.AtmSetting.Vci = 32;
        CopyText(WizardState.NewPassword, "Secret99");
        CopyText(WizardState.DeviceName, "Office-1");
        TfrmSetting& page = EnsurePage(frmSetting);
        page.Show();
        EXPECT_TRUE(ui::input::Click(page.btnNext));
        const auto boxes = front.MessageBoxes();
        if (frmEnd && frmEnd->Visible()) return boxes.empty() ? "registered" : "registered, with a message";
        return boxes.size() == 1 ? MessageCell(boxes[0].Text) : "stops without a message";
    }
};

TEST_P(FaultMatrix, EndsAsTheTableSays) {
    const MatrixRow& row = GetParam().row;
    const std::string& kind = Kinds[GetParam().kind];
    SCOPED_TRACE(FaultOption(row.command, kind));
    StartBase({"--fault", FaultOption(row.command, kind)});
    if (HasFatalFailure()) return;
    const std::string outcome = row.phase == "probe" ? Probe() : Register();
    EXPECT_EQ(outcome, row.outcomes[GetParam().kind]);
    EXPECT_EQ(LinkTransport().Status(&StatusLibraryEntries::VxtGetMode), 0) << "connection left open";
}

// "registration_sys_name_error": the phase, the command, the kind.
std::string CellName(const ::testing::TestParamInfo<MatrixCell>& info) {
    std::string name = info.param.row.phase + "_";
    for (char c : info.param.row.command) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + Kinds[info.param.kind];
}

INSTANTIATE_TEST_SUITE_P(Table, FaultMatrix, ::testing::ValuesIn(ReadCells()), CellName);

// The table itself: every command both phases send has its row.
TEST(FaultMatrixTable, CoversEveryCommand) {
    std::vector<std::string> commands;
    for (const MatrixRow& row : ReadMatrix()) commands.push_back(row.phase + " " + row.command);
    const std::vector<std::string> expected = {
        "probe show sys", "probe show status device", "probe show pppoe hub", "probe AT~I98", "probe AT~I99",
        "registration admin", "registration sys name", "registration time", "registration sys mode",
        "registration entry wan", "registration sys adsl", "registration pppoe hub", "registration pppoe change",
        "registration entry atm 1 name", "registration entry atm 1 vc", "registration entry atm 1 upvci",
        "registration entry atm 1 upvpi", "registration sys adslmode", "registration save sys",
        "registration reboot"};
    EXPECT_EQ(commands, expected);
}

}  // namespace
