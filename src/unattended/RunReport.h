// What an unattended run tells its caller: the human text (page headlines, progress
// lines, messages) or, for programs, JSON lines (docs/runner-events.md).
#pragma once

#include <ostream>
#include <string>

#include "unattended/Answers.h"
#include "unattended/ProbedBase.h"

// The kind of a message box, as its icon shows it.
enum class MessageKind { Plain, Error, Warning, Information, Question };

// One value of a setting, as the base event spells it: a word, a number, or none (not
// read, or not reported by the base).
struct SettingValue {
    enum Kind { None, Word, Number } Is = None;
    std::string Text;
    long Value = 0;
};

// A setting a registration with the answers would change (--plan, --if-changed).
struct PlannedChange {
    std::string Setting;  // admin_password, device_name, mode, ...
    std::string Key;      // the answers key the value came from; empty when the page chose it
    SettingValue From;
    SettingValue To;
    bool Secret = false;  // a password: no from, and "(set)" for to
    std::string Cannot;   // why the pages cannot make this change on this base; empty when they can
};

// How a run ended, for the closing event.
struct RunResult {
    int ExitCode = 0;
    std::string Outcome;  // registered, inspected, changes, unchanged, already-running, refused, stopped
    std::string Step;     // where a stopped run stopped
    std::string Reason;   // why it did not get to the end (never a password)
    // A stopped or refused run: why, for a program (resultcode), and the answers key
    // whose value a page or the base refused, if one did.
    std::string Code;
    std::string Key;
    int Changes = 0;  // outcome changes: how many settings would change
};

// The stable reasons of a stopped or refused run (docs/runner-events.md lists what each
// means and what to do). Values are only ever added.
namespace resultcode {
constexpr const char* CommandLineInvalid = "command-line-invalid";
constexpr const char* AnswersInvalid = "answers-invalid";
constexpr const char* ProfileInvalid = "profile-invalid";
constexpr const char* TargetConflict = "target-conflict";
constexpr const char* ServiceAccountMissing = "service-account-missing";
constexpr const char* BaseUnreachable = "base-unreachable";
constexpr const char* WaitForBaseTimedOut = "wait-for-base-timed-out";
constexpr const char* ServiceLoginRefused = "service-login-refused";
constexpr const char* ServiceAccountRejected = "service-account-rejected";
constexpr const char* BaseAddressInvalid = "base-address-invalid";
constexpr const char* StateQueryFailed = "state-query-failed";
constexpr const char* AdminPasswordMissing = "admin-password-missing";
constexpr const char* AdminPasswordRefused = "admin-password-refused";
constexpr const char* AnswerMissing = "answer-missing";
constexpr const char* AnswerRefused = "answer-refused";
constexpr const char* CommandRefused = "command-refused";
constexpr const char* RegistrationFailed = "registration-failed";
constexpr const char* WizardStopped = "wizard-stopped";
constexpr const char* UnexpectedFailure = "unexpected-failure";
constexpr const char* CannotChange = "cannot-change";
constexpr const char* AlreadyRunning = "already-running";
constexpr const char* Interrupted = "interrupted";
}  // namespace resultcode

// The text mode's closing lines on err: the reason, then "code: CODE[, key: KEY]" as
// the last line. Nothing after a success.
void WriteResultText(std::ostream& err, const RunResult& result);

class RunReport {
public:
    virtual ~RunReport() = default;
    // A page came up or changed its headline. step names the page (RunStep).
    virtual void Page(const std::string& step, const std::string& headline) = 0;
    virtual void Progress(const std::string& line) = 0;
    // A message box and the button the runner answered it with ("ok", "no").
    virtual void Message(MessageKind kind, const std::string& text, const std::string& answer) = 0;
    // What the probe read from the base.
    virtual void Base(const ProbedBase& base) = 0;
    // A setting that a registration with the answers would change.
    virtual void Change(const PlannedChange& change) = 0;
    // The base the run works on and who named it, before anything is sent.
    virtual void Target(const BaseTarget& target) = 0;
    virtual void Result(const RunResult& result) = 0;
};

// The text a person reads, as the runner has always printed it: "== " headlines,
// " * " progress lines, "!! " messages. The base is printed only when asked for (an
// inspection or a plan); the result goes to standard error from the program, not here,
// except a plan's verdict, which is what was asked for.
class TextReport : public RunReport {
public:
    explicit TextReport(std::ostream& out, bool showBase = false) : out_(out), showBase_(showBase) {}
    void Page(const std::string& step, const std::string& headline) override;
    void Progress(const std::string& line) override;
    void Message(MessageKind kind, const std::string& text, const std::string& answer) override;
    void Base(const ProbedBase& base) override;
    void Change(const PlannedChange& change) override;
    void Target(const BaseTarget& target) override;
    void Result(const RunResult& result) override;

private:
    std::ostream& out_;
    bool showBase_;
};

// The version of the event format: the minor number grows with additions, the major one
// with changes that break a reader.
constexpr const char* EventFormatVersion = "1.3";

// One JSON object a line, UTF-8; the version object is written when the report is made.
class JsonReport : public RunReport {
public:
    explicit JsonReport(std::ostream& out);
    void Page(const std::string& step, const std::string& headline) override;
    void Progress(const std::string& line) override;
    void Message(MessageKind kind, const std::string& text, const std::string& answer) override;
    void Base(const ProbedBase& base) override;
    void Change(const PlannedChange& change) override;
    void Target(const BaseTarget& target) override;
    void Result(const RunResult& result) override;

private:
    std::ostream& out_;
};
