/*
 * Turns simulator events into JSON lines appended to a file. Login, Line and Event each hand a key
 * and a value to Write, which stamps the time, escapes the value through JsonEscapeBytes and
 * issues the record. Open has to succeed first, since Write drops everything while the descriptor
 * is negative. MaskSecrets stands apart: callers run it on a line before passing it to Line.
 */
#include "Transcript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace basesim {

Transcript::Transcript() : start_(std::chrono::steady_clock::now()) {}

Transcript::~Transcript() {
    if (fd_ >= 0) close(fd_);
}

bool Transcript::Open(const std::string& path, std::string& error) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) error = path + ": " + std::strerror(errno);
    return fd_ >= 0;
}

void Transcript::Login(std::string_view id, bool ok) {
    Write("login", id, ok ? ", \"ok\": true" : ", \"ok\": false");
}

void Transcript::Line(std::string_view line) { Write("line", line, ""); }

void Transcript::Event(std::string_view name) { Write("event", name, ""); }

void Transcript::Write(std::string_view key, std::string_view value, std::string_view tail) {
    if (fd_ < 0) return;
    // Counted from construction, not from Open, on a clock that wall-time changes cannot move.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start_).count();
    // Only value is escaped; key and tail go in verbatim, so they must already be valid JSON text.
    std::string record = "{\"t_ms\": " + std::to_string(ms) + ", \"" + std::string(key) +
                         "\": \"" + JsonEscapeBytes(value) + "\"" + std::string(tail) + "}\n";
    // One write per record on an O_APPEND descriptor: a reader sees whole lines only.
    ssize_t n;
    do {
        n = write(fd_, record.data(), record.size());
    } while (n < 0 && errno == EINTR);
}

std::string JsonEscapeBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
    }
    return out;
}

namespace {

// Folds only a, so b must be given in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

std::string MaskSecrets(std::string_view line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string(line);
    size_t wordEnd = line.find(' ', start);
    // Any spelling of the word: a mistyped command may still carry a password.
    if (!EqualsIgnoringCase(line.substr(start, wordEnd - start), "admin") ||
        wordEnd == std::string_view::npos) {
        return std::string(line);
    }
    std::string out(line);
    size_t fields = line.find_first_not_of(' ', wordEnd);
    // Commas stay, so the field count remains visible: "admin ab,cde" becomes "admin **,***". With
    // nothing but spaces after the word, fields is npos and the loop never runs.
    for (size_t i = fields; i < out.size(); ++i) {
        if (out[i] != ',') out[i] = '*';
    }
    return out;
}

}  // namespace basesim
