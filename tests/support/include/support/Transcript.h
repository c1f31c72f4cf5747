// The simulator's transcript (--transcript FILE): one JSON object per line, for each
// login, command line and event the base saw. Read with a real JSON parser, so a
// malformed record fails the test instead of being skipped over.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace support {

struct TranscriptRecord {
    enum class Kind { Login, Line, Event };
    Kind kind;
    // The login id, the command line or the event's name, as the bytes the base
    // received (the file writes every non-ASCII byte as \u00XX).
    std::string value;
    bool ok = false;  // logins only: the base accepted it
};

class Transcript {
public:
    // Throws std::runtime_error naming the line when a record is not one the simulator
    // writes.
    static Transcript Read(const std::filesystem::path& file);
    static Transcript Parse(std::string_view text);

    const std::vector<TranscriptRecord>& Records() const { return records_; }
    // The values of one kind of record, in order.
    std::vector<std::string> Values(TranscriptRecord::Kind kind) const;
    // One entry per record: "login ID", "login ID refused", the event's name, or the
    // command line itself.
    std::vector<std::string> Events() const;
    // The command lines after the last accepted login.
    std::vector<std::string> LinesOfLastLogin() const;

private:
    std::vector<TranscriptRecord> records_;
};

}  // namespace support
