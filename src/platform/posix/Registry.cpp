// Per-user registry values kept in a text file, "registry" in UserConfigDir().
//
// The file reads like a registry export: a section per key, the key path relative to
// the current user's root, and a line per value, the name quoted (backslash escapes '"'
// and '\'), the data either a DWORD or a list of bytes. Key paths and value names
// compare without regard to ASCII case.
//
//     ; per-user values
//     [Software\Orvan\KobalWL Utilities]
//     "Dialup"=dword:00000001
//     "Blob"=hex:01,02,03,04,05
//
// Several processes write it (the wizard, the status library): a writer takes an
// exclusive flock on "registry.lock", reads the file, writes the whole new content to
// "registry.tmp", flushes it to disk and renames it over "registry". Readers therefore
// see either the old or the new file, never a half-written one, and a writer killed at
// any moment leaves the values stored before it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/posix/FileSystem.h"

namespace platform {
namespace {

struct StoredValue {
    std::string name;
    std::vector<uint8_t> data;
    bool isDword;
};

struct StoredKey {
    std::string path;
    std::vector<StoredValue> values;
};

using Store = std::vector<StoredKey>;

std::string StorePath() { return UserConfigDir() + "/registry"; }

// ---- reading the file ----

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseDword(std::string_view text, std::vector<uint8_t>& data) {
    if (text.empty() || text.size() > 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (HexDigit(c) < 0) return false;
        value = value * 16 + static_cast<uint32_t>(HexDigit(c));
    }
    data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
    return true;
}

bool ParseBytes(std::string_view text, std::vector<uint8_t>& data) {
    data.clear();
    while (!text.empty()) {
        if (text.size() < 2 || HexDigit(text[0]) < 0 || HexDigit(text[1]) < 0) return false;
        data.push_back(static_cast<uint8_t>(HexDigit(text[0]) * 16 + HexDigit(text[1])));
        text.remove_prefix(2);
        if (!text.empty() && text.front() == ',') text.remove_prefix(1);
    }
    return true;
}

// "name"=dword:xxxxxxxx or "name"=hex:xx,xx,...
bool ParseValueLine(std::string_view line, StoredValue& value) {
    std::size_t i = 1;
    value.name.clear();
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value.name += line[i];
    }
    const std::string_view rest = i < line.size() ? line.substr(i + 1) : std::string_view();
    if (rest.starts_with("=dword:")) {
        value.isDword = true;
        return ParseDword(rest.substr(7), value.data);
    }
    value.isDword = false;
    return rest.starts_with("=hex:") && ParseBytes(rest.substr(5), value.data);
}

Store ParseStore(const std::string& text) {
    Store store;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with('[') && line.ends_with(']')) {
            store.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        } else if (line.starts_with('"') && !store.empty()) {
            StoredValue value;
            if (ParseValueLine(line, value)) store.back().values.push_back(std::move(value));
        }
    }
    return store;
}

// Loads the store; a missing file is an empty store. False when the file exists but
// cannot be read.
bool LoadStore(Store& store) {
    store.clear();
    if (UserConfigDir().empty()) return true;  // no home at all: nothing stored yet
    const int fd = open(StorePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    store = ParseStore(text);
    return true;
}

// ---- writing the file ----

std::string HexByte(uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

std::string FormatValue(const StoredValue& value) {
    std::string line = "\"";
    for (char c : value.name) {
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    line += "\"=";
    if (value.isDword) {
        line += "dword:";
        for (std::size_t i = 4; i-- > 0;) line += HexByte(i < value.data.size() ? value.data[i] : 0);
    } else {
        line += "hex:";
        for (std::size_t i = 0; i < value.data.size(); ++i) line += (i ? "," : "") + HexByte(value.data[i]);
    }
    return line + "\n";
}

std::string FormatStore(const Store& store) {
    std::string text = "; per-user values\n";
    for (const StoredKey& key : store) {
        text += "[" + key.path + "]\n";
        for (const StoredValue& value : key.values) text += FormatValue(value);
    }
    return text;
}

// Replaces the store file in one step: temp file, flushed, renamed over the old one.
bool ReplaceStoreFile(const std::string& dir, const std::string& text) {
    const std::string temp = dir + "/registry.tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = posix::WriteAll(fd, text) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temp.c_str(), StorePath().c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

// ---- the store's keys and values ----

// A key exists when it was created itself or lies above a created key, as creating a
// registry key creates its parents.
bool KeyExists(const Store& store, std::string_view path) {
    if (path.empty()) return true;
    for (const StoredKey& key : store) {
        if (SameIgnoringAsciiCase(key.path, path)) return true;
        if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
            SameIgnoringAsciiCase(std::string_view(key.path).substr(0, path.size()), path)) {
            return true;
        }
    }
    return false;
}

StoredKey* FindKey(Store& store, std::string_view path) {
    for (StoredKey& key : store) {
        if (SameIgnoringAsciiCase(key.path, path)) return &key;
    }
    return nullptr;
}

StoredValue* FindValue(StoredKey& key, std::string_view name) {
    for (StoredValue& value : key.values) {
        if (SameIgnoringAsciiCase(value.name, name)) return &value;
    }
    return nullptr;
}

void StoreValue(Store& store, const char* keyPath, const char* valueName, uint32_t data) {
    StoredKey* key = FindKey(store, keyPath);
    if (!key) key = &store.emplace_back(StoredKey{keyPath, {}});
    StoredValue* value = FindValue(*key, valueName);
    if (!value) value = &key->values.emplace_back(StoredValue{valueName, {}, true});
    value->data = {static_cast<uint8_t>(data), static_cast<uint8_t>(data >> 8), static_cast<uint8_t>(data >> 16),
                   static_cast<uint8_t>(data >> 24)};
    value->isDword = true;
}

// Line breaks would end a line of the file early; a ']' closing a key path is fine.
bool FitsFormat(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

class StoreLock {
public:
    explicit StoreLock(const std::string& dir)
        : fd_(open((dir + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

RegResult ReadUserDword(const char* keyPath, const char* valueName, uint32_t* out) {
    if (!keyPath || !valueName || !out) return RegResult::Failed;
    Store store;
    if (!LoadStore(store)) return RegResult::Failed;
    if (!KeyExists(store, keyPath)) return RegResult::NoKey;
    StoredKey* key = FindKey(store, keyPath);
    const StoredValue* value = key ? FindValue(*key, valueName) : nullptr;
    if (!value) return RegResult::NoValue;
    if (value->data.size() > 4) return RegResult::TooLong;
    uint32_t data = 0;
    for (std::size_t i = 0; i < value->data.size(); ++i) data |= static_cast<uint32_t>(value->data[i]) << (8 * i);
    *out = data;
    return RegResult::Ok;
}

bool WriteUserDword(const char* keyPath, const char* valueName, uint32_t value) {
    if (!keyPath || !valueName || !FitsFormat(keyPath) || !FitsFormat(valueName)) return false;
    const std::string dir = UserConfigDir();
    if (dir.empty() || !posix::MakeDirectories(dir)) return false;
    const StoreLock lock(dir);
    if (!lock.Held()) return false;
    Store store;
    if (!LoadStore(store)) return false;
    StoreValue(store, keyPath, valueName, value);
    return ReplaceStoreFile(dir, FormatStore(store));
}

}  // namespace platform
