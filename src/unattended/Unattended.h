// Unattended runs: the wizard's own pages, driven through the headless front-end the
// way a user would drive them, with the answers taken from answers files. Reports each
// page's headline, the registration's progress lines and every message.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "ui/headless/HeadlessFrontEnd.h"
#include "unattended/Answers.h"
#include "unattended/ProbedBase.h"
#include "unattended/RunReport.h"

class TfrmStart;
class TfrmBaseSecurity;
class TfrmSetting;
class TfrmEnd;

// The largest profile file (VARNOX.INI) a run accepts; the POSIX profile reader takes a
// larger one for no file at all.
constexpr std::uintmax_t MaxProfileFileBytes = 1024 * 1024;

// Exit codes of an unattended run.
enum UnattendedExit : int {
    UnattendedDone = 0,         // registered, finish button clicked (or the base inspected)
    UnattendedAlreadyRunning = 1,
    UnattendedUsage = 2,        // bad command line, answers or profile file
    UnattendedFailed = 3,       // the wizard stopped before the end
    // A stop request (signal, closed standard output): 128 + the signal, see Interruption.h.
};

// Where a run is, as its events and its result name it.
namespace runstep {
constexpr const char* StartUp = "start-up";
constexpr const char* WaitForBase = "wait-for-base";
constexpr const char* Start = "start";
constexpr const char* Security = "security";
constexpr const char* Line = "line";
constexpr const char* Mode = "mode";
constexpr const char* ModemParameters = "modem-parameters";
constexpr const char* Confirmation = "confirmation";
constexpr const char* Registration = "registration";
constexpr const char* End = "end";
}  // namespace runstep

class UnattendedRun {
public:
    // Reports as text on out.
    UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd, std::ostream& out);
    UnattendedRun(const UnattendedAnswers& answers, ui::headless::HeadlessFrontEnd& frontEnd, RunReport& report);
    ~UnattendedRun();
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // Only reads the base: the wizard goes as far as the security page (service login,
    // state query, the check for an administrator password), reports the base and ends
    // there, before anything could be sent to it.
    void InspectOnly() { inspectOnly_ = true; }
    // Drives the pages with the answers to the confirmation page, reports every setting a
    // registration would change there and ends the wizard without registering.
    void PlanOnly() { planOnly_ = true; }
    // Plans as PlanOnly, then registers only when something would change.
    void OnlyIfChanged() { onlyIfChanged_ = true; }
    // Before the wizard starts, waits up to seconds for the base to answer (0: not at all).
    void WaitForBaseUpTo(int seconds) { waitSeconds_ = seconds; }

    // Runs the wizard with these arguments to its end. programDir is the directory the
    // wizard treats as its own; empty takes the directory of argument 0. A profile file
    // there that the wizard could not read (not a regular file, larger than
    // MaxProfileFileBytes, unreadable) stops the run before it starts, with
    // UnattendedUsage: the wizard would go on as if there were none.
    int Run(int argc, char** argv, const std::string& programDir = {});
    // Why the run did not reach the end (empty after a success).
    const std::string& Failure() const { return failure_; }
    // Where the run was when it ended (runstep).
    const std::string& Step() const { return step_; }
    // The closing event for the run's exit code.
    RunResult Result(int exitCode) const;

private:
    void Hook();
    bool Idle();
    void ActOnPage(WizardPage& page);
    void ModalShown(ui::Form& form);
    ui::ModalResult MessageShown(const ui::headless::MessageBoxRecord& box);
    void PropertyChanged(ui::Control& control, ui::Property property);
    void FormShown(ui::Form& form);
    void ReportHeadline(const WizardPage& page);
    void ReportProgress(const TfrmSetting& page);
    void Fail(std::string reason, const char* code, std::string key = {});
    // The code of a failure known only by the message shown (or none), from where the
    // run was.
    const char* CodeFromStep() const;
    // Ends the wizard as the cancel question's Yes would, without asking.
    void EndWizard();
    // Takes a stop request (Interruption.h) at a safe point: the run ends "interrupted".
    void StopWhenInterrupted();

    void OnStart(TfrmStart& page);
    void OnSecurity(TfrmBaseSecurity& page);
    void OnLine(TfrmLineSelect& page);
    void OnMode(TfrmModeSelect& page);
    void OnModemParameters(TfrmATMSelect& page);
    void OnConfirmation(TfrmSetting& page);
    void OnEnd(TfrmEnd& page);
    // Whether the run reads the base beyond the probe and plans (--inspect, --plan,
    // --if-changed).
    bool ReadsSettings() const { return inspectOnly_ || planOnly_ || onlyIfChanged_; }
    // The plan at the confirmation page; false when the run ends there (planned, nothing
    // to change, a change the pages cannot make, or a failed check).
    bool PlanGoesOn();
    // Fails the run with the reason when the page refused what was asked of it.
    bool Done(bool done, const std::string& reason, const char* key);
    // Done for a text entry: the reason names the answers-file keys and, where the page
    // refused the text itself, why.
    bool Entered(const WizardPage& page, bool done, const char* key);

    const UnattendedAnswers& answers_;
    ui::headless::HeadlessFrontEnd& frontEnd_;
    std::unique_ptr<RunReport> ownReport_;
    RunReport& report_;
    bool inspectOnly_ = false;
    bool planOnly_ = false;
    bool onlyIfChanged_ = false;
    ProbedBase probed_;          // what the probe (and the runner's own reading) found
    bool planned_ = false;       // the run ended with its plan
    int changes_ = 0;
    bool cannotChange_ = false;  // refused: a change the pages cannot make
    int waitSeconds_ = 0;
    std::string failure_;
    std::string code_;  // resultcode, with failure_
    std::string key_;   // the answers key refused, if one was
    std::string lastMessage_;
    std::string lastHeadline_;
    std::string step_ = runstep::StartUp;
    const WizardPage* actedOn_ = nullptr;
    int pagesShown_ = 0;
    int pagesShownWhenActed_ = -1;
    size_t progressPrinted_ = 0;
    int passwordPrompts_ = 0;
    bool baseReported_ = false;
    bool inspected_ = false;
    bool finished_ = false;
    bool installationIncomplete_ = false;  // the service account could not be used
    bool interrupted_ = false;             // stopped by a stop request
    bool answeringCloseRequest_ = false;   // the cancel question asked for a stop request
};
