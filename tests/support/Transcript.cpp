/*
 * Turns the simulator's JSON lines into typed records and answers questions about them. Read loads
 * the file and Parse converts it line by line through ToRecord, which restores the original bytes
 * with Bytes. The queries then walk the records in file order. A file that cannot be read counts
 * as empty text and gives a transcript without records.
 */
#include "support/Transcript.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

#include "support/TempDir.h"

namespace support {
namespace {

// The parser hands \u00XX back as UTF-8; the simulator meant the byte XX.
std::string Bytes(const std::string& utf8) {
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
            // U+0080 to U+00FF take two bytes in UTF-8, led by C2 or C3. The byte 0x83 arrives as
            // C2 83: the low two bits of C2 give 0x80, the low six bits of the second byte give
            // 0x03, together 0x83.
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        } else {
            throw std::runtime_error("a character above \\u00ff, which the simulator never writes");
        }
    }
    return bytes;
}

TranscriptRecord ToRecord(const nlohmann::json& object) {
    if (!object.is_object() || !object.contains("t_ms")) throw std::runtime_error("not a transcript record");
    const struct {
        const char* key;
        TranscriptRecord::Kind kind;
    } kinds[] = {{"login", TranscriptRecord::Kind::Login},
                 {"line", TranscriptRecord::Kind::Line},
                 {"event", TranscriptRecord::Kind::Event}};
    // The first key found in this order decides the kind.
    for (const auto& k : kinds) {
        if (!object.contains(k.key)) continue;
        TranscriptRecord record{k.kind, Bytes(object.at(k.key).get<std::string>())};
        // at throws when a login has no "ok", so an incomplete login is rejected and not taken as
        // refused.
        if (k.kind == TranscriptRecord::Kind::Login) record.ok = object.at("ok").get<bool>();
        return record;
    }
    throw std::runtime_error("a record without login, line or event");
}

}  // namespace

Transcript Transcript::Read(const std::filesystem::path& file) { return Parse(ReadWholeFile(file)); }

Transcript Transcript::Parse(std::string_view text) {
    Transcript transcript;
    std::istringstream lines{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Empty lines are skipped but still counted, so the number in an error matches the line in
        // the file.
        ++number;
        if (line.empty()) continue;
        try {
            transcript.records_.push_back(ToRecord(nlohmann::json::parse(line)));
        } catch (const std::exception& e) {
            // Adds the line number and text to whatever failed, be it the JSON parser or the
            // checks in ToRecord.
            throw std::runtime_error("transcript line " + std::to_string(number) + ": " + e.what() + ": " + line);
        }
    }
    return transcript;
}

std::vector<std::string> Transcript::Values(TranscriptRecord::Kind kind) const {
    std::vector<std::string> values;
    for (const TranscriptRecord& r : records_)
        if (r.kind == kind) values.push_back(r.value);
    return values;
}

std::vector<std::string> Transcript::Events() const {
    std::vector<std::string> events;
    for (const TranscriptRecord& r : records_) {
        if (r.kind == TranscriptRecord::Kind::Login) {
            // A refused login with id abc becomes "login abc refused", an accepted one "login
            // abc".
            events.push_back("login " + r.value + (r.ok ? "" : " refused"));
        } else {
            events.push_back(r.value);
        }
    }
    return events;
}

std::vector<std::string> Transcript::LinesOfLastLogin() const {
    std::vector<std::string> lines;
    for (const TranscriptRecord& r : records_) {
        // Only an accepted login starts the list afresh. A refused one leaves the lines gathered
        // so far, and with no accepted login at all every command line is returned.
        if (r.kind == TranscriptRecord::Kind::Login && r.ok) {
            lines.clear();
        } else if (r.kind == TranscriptRecord::Kind::Line) {
            lines.push_back(r.value);
        }
    }
    return lines;
}

}  // namespace support
