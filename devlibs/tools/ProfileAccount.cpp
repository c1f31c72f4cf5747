/*
 * Puts a service account into INI text while carrying the other settings over.
 * ScrambleServiceAccount checks the two halves and produces the values; WithServiceAccount then
 * splits the text into lines, copies them to a new string and swaps or inserts the key lines on
 * the way. The second step checks no values itself, so they should come from a successful first
 * step. The split lines are views into the caller's text, which must outlive them.
 */
#include "ProfileAccount.h"

#include <cstddef>
#include <vector>

#include "common/AccountScramble.h"

namespace devlibs {
namespace {

constexpr std::string_view kSection = "VARNOX";
constexpr std::string_view kIdKey = "ServiceId";
constexpr std::string_view kPasswordKey = "ServicePassword";

// Folds only A to Z and compares other bytes as they are, so the result does not depend on the
// locale.
bool SameAsciiFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// One line of the text, its end (LF, CR LF or none) kept apart.
struct Line {
    std::string_view body;
    std::string_view end;
};

// Joining the bodies and ends in order gives the text back byte for byte. "a", CR LF, "b" becomes
// "a" with a two-byte end and "b" with an empty one; an empty text gives no lines. Cutting at LF
// suits Shift-JIS, where no second byte of a character has that value.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
        text.remove_prefix(line.size());
        std::size_t endLength = 0;
        if (!line.empty() && line.back() == '\n') endLength = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
        lines.push_back({line.substr(0, line.size() - endLength), line.substr(line.size() - endLength)});
    }
    return lines;
}

// "[NAME]" gives NAME; anything else is not a section header.
bool SectionName(std::string_view body, std::string_view* name) {
    body = Trimmed(body);
    if (body.size() < 2 || body.front() != '[') return false;
    // Text after the bracket is ignored: "[ VARNOX ] x" gives VARNOX, and "[]" gives an empty
    // name.
    const std::size_t close = body.find(']');
    if (close == std::string_view::npos) return false;
    *name = Trimmed(body.substr(1, close - 1));
    return true;
}

bool IsKey(std::string_view body, std::string_view key) {
    const std::size_t equals = body.find('=');
    // The whole trimmed text before '=' must match, so " serviceid = x" is the key, while a
    // commented-out ";ServiceId=x" is not and stays untouched.
    return equals != std::string_view::npos && SameAsciiFolded(Trimmed(body.substr(0, equals)), key);
}

}  // namespace

bool ScrambleServiceAccount(const ServiceAccount& plain, ServiceAccount* scrambled, std::string* why) {
    const struct {
        const char* what;
        const std::string& in;
        std::string* out;
    } halves[] = {{"ID", plain.id, &scrambled->id}, {"password", plain.password, &scrambled->password}};
    for (const auto& half : halves) {
        // A half given in scrambled form already (as varnox-scramble prints it) is
        // checked and taken as it is.
        std::string plainHalf = half.in;
        const bool given = IsScrambled(half.in);
        // A malformed scrambled half is emptied so that the check below rejects it with the same
        // message.
        if (given && !Unscramble(half.in, &plainHalf)) plainHalf.clear();
        // Scramble runs even for a half given scrambled, to test its plain form. If the password
        // fails, the ID has already been written to the output, so use that only after true.
        if (plainHalf.empty() || plainHalf.size() > kMaxServiceAccountChars || !Scramble(plainHalf, half.out)) {
            *why = std::string("the service account's ") + half.what + " must have 1 to " +
                   std::to_string(kMaxServiceAccountChars) + " characters, each a letter, a digit, '-' or '_'";
            return false;
        }
        // Puts the caller's own form back over the one Scramble just made.
        if (given) *half.out = half.in;
    }
    return true;
}

std::string WithServiceAccount(std::string_view ini, const ServiceAccount& scrambled) {
    const std::vector<Line> lines = SplitLines(ini);
    const std::string_view newline = !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";
    const std::string idLine = std::string(kIdKey) + "=" + scrambled.id;
    const std::string passwordLine = std::string(kPasswordKey) + "=" + scrambled.password;

    std::string out;
    // The 16 covers the most that can be added besides the two key lines, all with CR LF: a
    // missing final line end (2), "[VARNOX]" with its end (10) and the ends of both key lines (4).
    out.reserve(ini.size() + idLine.size() + passwordLine.size() + 16);
    bool inSection = false, seenSection = false, wroteId = false, wrotePassword = false;
    // Keys the section lacked go after its last non-blank line.
    std::size_t sectionTail = std::string::npos;
    // Inserting at sectionTail leaves the blank lines between sections below the new keys. With LF
    // ends, "[VARNOX]" sets the tail to 9 and "Port=1" to 16; a blank line before "[Other]" leaves
    // it there, so the keys go in at 16.
    auto addMissing = [&] {
        std::string missing;
        if (!wroteId) missing += idLine + std::string(newline);
        if (!wrotePassword) missing += passwordLine + std::string(newline);
        if (sectionTail == std::string::npos) {
            // A text without a final line end gets one before the new lines.
            if (!out.empty() && out.back() != '\n') out += newline;
            out += missing;
        } else {
            out.insert(sectionTail, missing);
        }
        // Keeps a second [VARNOX] section from getting the keys again.
        wroteId = wrotePassword = true;
    };

    for (const Line& line : lines) {
        std::string_view name;
        if (SectionName(line.body, &name)) {
            // Must come before the new header is copied and sectionTail is reset, even when that
            // header is another [VARNOX].
            if (inSection) addMissing();
            inSection = SameAsciiFolded(name, kSection);
            if (inSection) {
                seenSection = true;
                out.append(line.body).append(line.end);
                sectionTail = out.size();
                continue;
            }
        } else if (inSection && IsKey(line.body, kIdKey)) {
            // The line keeps its own end, even an empty one. A repeated key is rewritten at each
            // occurrence, so no old value remains in the section.
            out.append(idLine).append(line.end);
            wroteId = true;
            sectionTail = out.size();
            continue;
        } else if (inSection && IsKey(line.body, kPasswordKey)) {
            out.append(passwordLine).append(line.end);
            wrotePassword = true;
            sectionTail = out.size();
            continue;
        }
        out.append(line.body).append(line.end);
        if (inSection && !Trimmed(line.body).empty()) sectionTail = out.size();
    }
    if (inSection) {
        // The section runs to the end of the text.
        if (out.back() != '\n') {
            // Otherwise a last line "Port=1" would run into the added key. The tail moves past the
            // new end for the same reason.
            out += newline;
            sectionTail = out.size();
        }
        addMissing();
    } else if (!seenSection) {
        if (!out.empty() && out.back() != '\n') out += newline;
        out += "[" + std::string(kSection) + "]" + std::string(newline);
        // Without a section there is no tail to insert at, so addMissing appends right after the
        // new header.
        sectionTail = std::string::npos;
        addMissing();
    }
    return out;
}

}  // namespace devlibs
