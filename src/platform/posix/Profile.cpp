// Private-profile (INI) reading with the rules of the Windows profile functions, so that
// a profile file behaves the same on both systems. The file is Shift-JIS: name
// comparison folds ASCII letters only and never looks at the second byte of a
// double-byte character, and a cut never splits one. A file that starts with the
// UTF-16LE byte-order mark is converted to Shift-JIS first, as Windows reads it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace platform {
namespace {

struct ProfileKey {
    std::string name;
    std::string value;
    bool hasValue;  // a line without '=' names a key that has no value
};

struct ProfileSection {
    std::string name;
    std::vector<ProfileKey> keys;
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// 0x1A is the old end-of-file mark, blank to the Windows reader as well.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The longest head of text of at most max bytes that ends on a character boundary.
std::size_t CharBoundaryCut(std::string_view text, std::size_t max) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + width > max) break;
        end += width;
    }
    return end;
}

// Profile files are a few kilobytes (VARNOX.INI: the service account and at most thirty
// short provider sections). Windows reads a file of any size; here a larger one reads as
// missing, so that memory stays bounded, and so does time: every value read parses the
// whole file again. 1 MiB is far beyond any real profile file.
constexpr std::size_t MaxProfileFileBytes = 1024 * 1024;

// The file's bytes, or nothing when it is missing, unreadable, too large or not a regular
// file. A directory reads as missing, as it does on Windows; a device or a pipe as well,
// rather than being read for ever or waited on.
std::string ReadProfileBytes(const char* path) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait for one.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uintmax_t>(info.st_size) <= MaxProfileFileBytes;
    if (ok) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[16384];
    while (ok) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        ok = bytes.size() <= MaxProfileFileBytes;  // it may have grown since fstat
    }
    close(fd);
    return ok ? bytes : std::string();
}

// UTF-16LE text converted to Shift-JIS. A character the code page lacks becomes '?', one
// for each UTF-16 unit as Windows converts it (a character beyond the first 65536 takes
// two units: "??"). An odd last byte is no character and is dropped.
std::string Utf16LeToShiftJis(std::string_view data) {
    std::string utf8;
    Utf16LeToUtf8(data, utf8, Utf16Faults::EachUnitQuestionMark);
    return Utf8ToSjis(utf8);
}

// The file as Shift-JIS text. Windows recognises one byte-order mark, UTF-16LE's (FF FE,
// what its editors save as "Unicode"), and reads any other file as code-page text: a
// UTF-8 or UTF-16BE mark stays in front of the first line, where it spoils a section
// header, on both systems alike.
std::string LoadProfileText(const char* path) {
    std::string bytes = ReadProfileBytes(path);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return Utf16LeToShiftJis(std::string_view(bytes).substr(2));
    }
    return bytes;
}

// The next line from pos. CR and LF each end a line, as they do for the Windows reader:
// CR LF is a line end and an empty line, and a CR alone, also inside a file of CR LF
// lines, splits the line there. A value therefore never holds a CR.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return line;
}

// Where a section header ends: at its last ']', found by walking characters, since the
// second byte of a double-byte character may be the byte of ']' (0x83 0x5D is a katakana
// letter). npos when the line has no ']'.
std::size_t HeaderEnd(std::string_view line) {
    std::size_t close = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == ']') {
            close = i;
        }
    }
    return close;
}

void AddKeyLine(ProfileSection& section, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        section.keys.push_back({std::string(line), {}, false});
        return;
    }
    section.keys.push_back({std::string(TrimRight(line.substr(0, equals))), std::string(TrimLeft(line.substr(equals + 1))), true});
}

// Sections in file order; the first, nameless one holds keys written before any header.
std::vector<ProfileSection> LoadProfile(const char* path) {
    const std::string text = path ? LoadProfileText(path) : std::string();
    std::vector<ProfileSection> sections(1);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view line = Trim(NextLine(text, pos));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = HeaderEnd(line);
            if (close != std::string_view::npos) {
                sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
                continue;
            }
        }
        AddKeyLine(sections.back(), line);
    }
    return sections;
}

// Only the first section of a name is searched, as Windows does with duplicate sections.
const ProfileKey* FindKey(const std::vector<ProfileSection>& sections, std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    for (const ProfileSection& candidate : sections) {
        if (!SameName(candidate.name, section)) continue;
        for (const ProfileKey& entry : candidate.keys) {
            if (SameName(entry.name, key)) return &entry;
        }
        return nullptr;
    }
    return nullptr;
}

std::string_view WithoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string_view WithoutTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The integer reading of the Windows profile functions: leading blanks and control
// characters, a sign, "0x", "0o" or "0b" for another base, then digits up to the first
// other character; 32-bit wrap-around.
uint32_t ParseProfileInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        const char marker = text[i + 1];
        base = marker == 'x' ? 16 : marker == 'o' ? 8 : marker == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    uint32_t total = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit = 99;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z') digit = static_cast<uint32_t>(c - 'A' + 10);
        if (digit >= base) break;
        total = total * base + digit;
    }
    return minus ? 0u - total : total;
}

}  // namespace

uint32_t ReadProfileSectionNames(char* buf, uint32_t size, const char* path) {
    if (!buf || size == 0) return 0;
    buf[0] = '\0';
    if (size == 1) return 0;
    uint32_t pos = 0;
    uint32_t room = size - 1;  // one byte stays for the list's final NUL
    for (const ProfileSection& section : LoadProfile(path)) {
        if (section.name.empty()) continue;
        const auto needed = static_cast<uint32_t>(section.name.size() + 1);
        if (needed >= room) {
            // Cut as Windows cuts: the head of this name that fits, then NULs to the end,
            // so that the list stays terminated.
            const std::size_t cut = CharBoundaryCut(section.name, room - 1);
            std::memcpy(buf + pos, section.name.data(), cut);
            std::memset(buf + pos + cut, 0, size - pos - cut);
            return size - 2;
        }
        std::memcpy(buf + pos, section.name.c_str(), needed);
        pos += needed;
        room -= needed;
    }
    buf[pos] = '\0';
    return pos;
}

uint32_t ReadProfileString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                           const char* path) {
    if (!out || size == 0) return 0;
    const auto sections = section && key ? LoadProfile(path) : std::vector<ProfileSection>();
    const ProfileKey* found = section && key ? FindKey(sections, section, key) : nullptr;
    // Windows takes the default without its trailing spaces, and unquotes it like a value.
    const std::string_view text =
        WithoutQuotes(found && found->hasValue ? std::string_view(found->value) : WithoutTrailingSpaces(def ? def : ""));
    const std::size_t length = CharBoundaryCut(text, size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return static_cast<uint32_t>(length);
}

uint32_t ReadProfileInt(const char* section, const char* key, int def, const char* path) {
    // Windows reads the value into a 30-character buffer first; an empty value counts
    // as missing.
    char text[30];
    if (ReadProfileString(section, key, "", text, sizeof text, path) == 0) return static_cast<uint32_t>(def);
    return ParseProfileInteger(text);
}

}  // namespace platform
