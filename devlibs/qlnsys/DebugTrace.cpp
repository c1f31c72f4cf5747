/*
 * Writes trace events as single stamped lines appended to a log file, and does nothing while
 * tracing is off. SentData splits a buffer into lines, masks each through MaskSentLine, makes
 * control bytes visible with Printable and hands the result to Line, which does the writing.
 * ReceivedData passes on a byte count only.
 */
#include "DebugTrace.h"

#include <cctype>

#include "common/Environment.h"
#include "platform/Platform.h"

namespace qlnsys {

namespace {

const char kTraceModuleAnchor = 0;

// Control bytes shown as escapes so that one event stays one line.
std::string Printable(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Unsigned, because a signed char from 0x80 up would be negative and pass the test for
        // control bytes. Those bytes go out unchanged, while 0x1B becomes \x1B.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string MaskSentLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string(line);
    const std::string_view rest = line.substr(start);
    const std::size_t end = rest.find_first_of(" \t");
    if (rest.substr(0, end) != "admin" || end == std::string_view::npos) return std::string(line);
    // For "  admin abc", start is 2 and end is 5, so the first seven characters stay and a mask of
    // fixed length follows, which does not show how long the arguments were. A bare "admin" has
    // returned above unchanged.
    return std::string(line.substr(0, start + end)) + " ********";
}

std::string DebugTrace::TraceFilePath() {
    const std::string dir = devlibs::ModuleDirectory(&kTraceModuleAnchor);
    // Programs working on several bases at once name each base's trace
    // (VARNOX_LOG_TAG=127.0.0.1-2323 -> QLNSYS-127.0.0.1-2323.LOG). Only a file name part
    // is taken from it: never a path.
    std::string tag = devlibs::GetEnvVar("VARNOX_LOG_TAG");
    for (char& c : tag) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') c = '_';
    }
    return dir + (tag.empty() ? "QLNSYS.LOG" : "QLNSYS-" + tag + ".LOG");
}

bool DebugTrace::SetEnabled(bool on) {
    const bool was = enabled_;
    enabled_ = on;
    // The flag must already be set here, since Line drops everything while it is off. Switching on
    // twice writes this line once.
    if (on && !was) Line("trace on");
    return was;
}

void DebugTrace::Line(std::string_view text) const {
    if (!enabled_) return;
    const std::string stamp = platform::LocalTimeText(platform::TimePattern::ReportLog) + " ";
    const std::string path = TraceFilePath();
    platform::AppendExclusive(path.c_str(), stamp, std::string(text) + "\r\n");
}

void DebugTrace::SentData(std::string_view bytes) const {
    if (!enabled_) return;
    // Mask each line on its own, in case one buffer carries several.
    std::string shown;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::size_t take = (end == std::string_view::npos) ? bytes.size() : end + 1;
        const std::string_view piece = bytes.substr(0, take);
        const bool ended = end != std::string_view::npos;
        // The line end is held back from masking and added again, or it would vanish with the
        // arguments. "admin x\r\n" gives the pieces "admin x\r" and "\n".
        shown += MaskSentLine(ended ? piece.substr(0, piece.size() - 1) : piece);
        if (ended) shown += piece.back();
        bytes.remove_prefix(take);
    }
    // Escaping comes after masking: once CR and LF are turned into text, the loop above could no
    // longer find the line ends.
    Line("send: " + Printable(shown));
}

void DebugTrace::ReceivedData(std::size_t count) const {
    if (enabled_) Line("received " + std::to_string(count) + " bytes");
}

}  // namespace qlnsys
