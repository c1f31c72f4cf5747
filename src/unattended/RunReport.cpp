/*
 * Writes the events of a run either as lines for a person or as one JSON object a line, and the
 * closing error lines of the text mode. TextReport formats straight onto its stream, while
 * JsonReport builds an ordered object for each event and hands it to Write, so keys appear in the
 * order they were inserted. Both keep only a reference to the stream, which must outlive the
 * report. Values that were not read arrive as empty strings, as AtmRead false or as
 * SettingValue::None, and each form has its own way to show them.
 */
#include "unattended/RunReport.h"

#include <nlohmann/json.hpp>

namespace {

// Texts typed into the pages, shown on the screen as they stand.
void Indented(std::ostream& out, const char* mark, const std::string& text) {
    out << mark;
    for (char c : text) {
        out << c;
        // Three blanks match the width of the marks "== ", " * " and "!! ", so "a\nb" as a message
        // prints "!! a" with "b" right below the "a".
        if (c == '\n') out << "   ";
    }
    out << '\n' << std::flush;
}

const char* KindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return "error";
        case MessageKind::Warning: return "warning";
        case MessageKind::Information: return "information";
        case MessageKind::Question: return "question";
        default: return "plain";
    }
}

// One event a line, flushed at once: a reader follows the run as it goes. A byte that
// is not UTF-8 (none should be) becomes U+FFFD rather than ending the run.
void Write(std::ostream& out, const nlohmann::ordered_json& event) {
    // The indent of -1 keeps the object on one line, and line breaks inside strings are escaped,
    // so a raw newline only ever ends an event. The false leaves non-ASCII text as UTF-8. Without
    // the replace handler, dump would throw on a bad byte.
    out << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n' << std::flush;
}

}  // namespace

void TextReport::Page(const std::string&, const std::string& headline) { Indented(out_, "== ", headline); }

void TextReport::Progress(const std::string& line) { Indented(out_, " * ", line); }

// The kind and the answering button appear only in the JSON form.
void TextReport::Message(MessageKind, const std::string& text, const std::string&) { Indented(out_, "!! ", text); }

void TextReport::Target(const BaseTarget& target) {
    const std::string address = target.Address.empty() ? "the device library's address" : target.Address;
    const std::string port = target.Port.empty() ? "the device library's port" : "port " + target.Port;
    // Any source other than these two words is reported as the library's settings.
    const std::string from = target.Source == "environment" ? "the environment"
                             : target.Source == "answers"   ? "the answers"
                                                            : "the device library's settings";
    out_ << "-- base: " << address << ", " << port << " (named by " << from << ")\n";
}

void TextReport::Base(const ProbedBase& base) {
    // The run reports the base after every successful probe, so a plain registration reaches this
    // too and prints nothing unless showBase was set.
    if (!showBase_) return;
    out_ << "mode: " << base.Mode << '\n'
         << "device name: " << base.DeviceName << '\n'
         << "modem: " << base.Modem << '\n';
    if (!base.ModemMode.empty()) out_ << "modem mode: " << base.ModemMode << '\n';
    if (!base.ModemId.empty()) out_ << "modem id: " << base.ModemId << '\n';
    out_ << "line state: " << base.LineState << '\n'
         << "administrator password: " << (base.AdminPasswordSet ? "set" : "not set") << '\n'
         << "modem use: " << base.ModemUse << '\n';
    if (!base.WanMode.empty()) out_ << "wan mode: " << base.WanMode << '\n';
    if (!base.PppoeHub.empty()) out_ << "pppoe hub: " << base.PppoeHub << '\n';
    if (!base.PppoeChange.empty()) out_ << "pppoe change: " << base.PppoeChange << '\n';
    if (base.AtmRead)
        out_ << "atm: " << base.Atm.Name << ", " << base.Atm.Encapsulation << ", vci " << base.Atm.Vci << ", vpi "
             << base.Atm.Vpi << '\n';
    out_ << std::flush;
}

namespace {

std::string ValueText(const SettingValue& value) {
    switch (value.Is) {
        case SettingValue::Word: return value.Text;
        case SettingValue::Number: return std::to_string(value.Value);
        default: return "(not read)";
    }
}

// Keeps the type that ValueText flattens: the number 35 stays 35 rather than "35", and a value not
// read becomes null, distinct from an empty word.
nlohmann::ordered_json ValueJson(const SettingValue& value) {
    switch (value.Is) {
        case SettingValue::Word: return value.Text;
        case SettingValue::Number: return value.Value;
        default: return nullptr;
    }
}

}  // namespace

void TextReport::Change(const PlannedChange& change) {
    // Builds lines such as "change: device_name (DeviceName): old -> new"; when the change cannot
    // be made, the line starts with "cannot change: " and ends with ": " and the reason. For a
    // secret neither From nor To is looked at, so a password put there by mistake would not be
    // printed.
    out_ << (change.Cannot.empty() ? "change: " : "cannot change: ") << change.Setting;
    if (!change.Key.empty()) out_ << " (" << change.Key << ")";
    if (change.Secret)
        out_ << ": (set)";
    else
        out_ << ": " << ValueText(change.From) << " -> " << ValueText(change.To);
    if (!change.Cannot.empty()) out_ << ": " << change.Cannot;
    out_ << '\n' << std::flush;
}

void TextReport::Result(const RunResult& result) {
    // Other outcomes print nothing here. A count of 1 gives "1 change", 2 gives "2 changes".
    if (result.Outcome == "unchanged") out_ << "unchanged\n" << std::flush;
    if (result.Outcome == "changes") out_ << result.Changes << (result.Changes == 1 ? " change\n" : " changes\n") << std::flush;
}

JsonReport::JsonReport(std::ostream& out) : out_(out) {
    // Constructing the report already writes to the stream, which puts this object ahead of every
    // event. The nested braces become a JSON object because each element is a pair starting with a
    // string; an element of another shape would turn the whole list into an array.
    Write(out_, {{"type", "version"}, {"ui", EventFormatVersion}, {"program", "vxsyswiz-cli"},
                 {"version", VARNOX_VERSION}});
}

void JsonReport::Page(const std::string& step, const std::string& headline) {
    Write(out_, {{"type", "page"}, {"step", step}, {"headline", headline}});
}

void JsonReport::Progress(const std::string& line) { Write(out_, {{"type", "progress"}, {"text", line}}); }

void JsonReport::Message(MessageKind kind, const std::string& text, const std::string& answer) {
    Write(out_, {{"type", "message"}, {"kind", KindName(kind)}, {"text", text}, {"answer", answer}});
}

void JsonReport::Base(const ProbedBase& base) {
    // modem_mode and atm are set to null first and overwritten when known, so their keys are
    // present in every base event and modem_mode keeps its place in the order. An empty modem_id
    // stays an empty string.
    nlohmann::ordered_json event = {{"type", "base"},
                                    {"mode", base.Mode},
                                    {"device_name", base.DeviceName},
                                    {"modem", base.Modem},
                                    {"modem_mode", nullptr},
                                    {"modem_id", base.ModemId},
                                    {"line_state", base.LineState},
                                    {"admin_password_set", base.AdminPasswordSet}};
    if (!base.ModemMode.empty()) event["modem_mode"] = base.ModemMode;
    event["modem_use"] = base.ModemUse;
    // Both arms are wrapped as JSON values so that nullptr stays a null and is not converted to a
    // string.
    event["wan_mode"] = base.WanMode.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(base.WanMode);
    event["pppoe_hub"] = base.PppoeHub.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(base.PppoeHub);
    event["pppoe_change"] =
        base.PppoeChange.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(base.PppoeChange);
    event["atm"] = nullptr;
    if (base.AtmRead)
        event["atm"] = {{"name", base.Atm.Name},
                        {"encapsulation", base.Atm.Encapsulation},
                        {"vci", base.Atm.Vci},
                        {"vpi", base.Atm.Vpi}};
    Write(out_, event);
}

void JsonReport::Change(const PlannedChange& change) {
    nlohmann::ordered_json event = {{"type", "change"}, {"setting", change.Setting}};
    // Unlike the base event, key and cannot are left out when empty, not written as null. A secret
    // change has no from at all, so a reader must not expect one.
    if (!change.Key.empty()) event["key"] = change.Key;
    if (change.Secret) {
        event["to"] = "(set)";
    } else {
        event["from"] = ValueJson(change.From);
        event["to"] = ValueJson(change.To);
    }
    if (!change.Cannot.empty()) event["cannot"] = change.Cannot;
    Write(out_, event);
}

void JsonReport::Target(const BaseTarget& target) {
    // An empty address or port is passed on as an empty string, where the text form names the
    // device library instead.
    Write(out_, {{"type", "target"}, {"address", target.Address}, {"port", target.Port}, {"source", target.Source}});
}

void JsonReport::Result(const RunResult& result) {
    nlohmann::ordered_json event = {{"type", "result"}, {"exit_code", result.ExitCode}, {"outcome", result.Outcome}};
    // Empty fields are left out, so a successful run carries just its exit code and outcome. The
    // count is added for "changes" alone; "unchanged" implies zero.
    if (!result.Step.empty()) event["step"] = result.Step;
    if (!result.Reason.empty()) event["reason"] = result.Reason;
    if (!result.Code.empty()) event["code"] = result.Code;
    if (!result.Key.empty()) event["key"] = result.Key;
    if (result.Outcome == "changes") event["changes"] = result.Changes;
    Write(out_, event);
}

void WriteResultText(std::ostream& err, const RunResult& result) {
    // An already-running result has a reason but no code, so it ends after the first line. The key
    // is printed only as part of the code line, as in "vxsyswiz-cli: code: answer-refused, key:
    // VCI".
    if (result.ExitCode == 0) return;
    if (!result.Reason.empty()) err << "vxsyswiz-cli: " << result.Reason << "\n";
    if (!result.Code.empty()) {
        err << "vxsyswiz-cli: code: " << result.Code;
        if (!result.Key.empty()) err << ", key: " << result.Key;
        err << "\n";
    }
    err << std::flush;
}
