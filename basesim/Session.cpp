#include "Session.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace basesim {
namespace {

constexpr std::string_view kPrompt = "\r\n>";
constexpr std::string_view kBanner = "VARNOX base station command shell\r\n";
constexpr size_t kMaxLine = 1023;
// Input beyond this waits in the socket: a client that floods a busy shell is slowed
// down by TCP instead of growing our buffer.
constexpr size_t kMaxBufferedInput = 64 * 1024;

bool IsShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Bytes that cannot complete or start any reply ending a client watches for (no line
// end, no prompt, no letter of "ERROR" or "OK", no telnet command).
std::string GarbageBytes(uint32_t count, uint32_t seed) {
    std::minstd_rand random(seed);
    std::string out;
    while (out.size() < count) {
        auto c = static_cast<unsigned char>(random() & 0xff);
        if (c == 0 || c == '\r' || c == '\n' || c == '>' || c == 0xff) continue;
        if (c == 'E' || c == 'R' || c == 'O' || c == 'K') continue;
        out += static_cast<char>(c);
    }
    return out;
}

// Plain text lines of at least `count` bytes in all.
std::string FillerLines(uint32_t count) {
    std::string out;
    for (int n = 1; out.size() < count; ++n) {
        std::string number = std::to_string(n);
        out += "LOG " + std::string(6 - std::min<size_t>(6, number.size()), '0') + number +
               " ..................................................................\r\n";
    }
    return out;
}

}  // namespace

Session::Session(int fd, SessionContext& context, uint64_t nowUs)
    : fd_(fd), context_(context), shell_(context.device), startUs_(nowUs), lastTrafficUs_(nowUs) {
    urgent_ = telnet_.Greeting();
    // "--fault login=silent": a base that takes the connection and never answers it.
    const Fault* login = FindFault(context.faults, "login");
    silentLogin_ = login != nullptr && login->command == "login" && login->kind == FaultKind::Silent;
    if (!silentLogin_) Schedule("\r\nlogin: ", nowUs);
}

Session::~Session() {
    if (fd_ >= 0) close(fd_);
}

bool Session::Receive(uint64_t now) {
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
        lastTrafficUs_ = now;
        Take(std::string_view(buf, static_cast<size_t>(n)));
        return true;
    }
    if (n == 0) peerClosed_ = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) failed_ = true;
    return false;
}

void Session::Take(std::string_view bytes) {
    // After a hang-up the option answers have nowhere to go.
    std::string discarded;
    telnet_.Feed(bytes, input_, peerGone_ ? discarded : urgent_);
}

void Session::PeerGone(uint64_t now) {
    peerGone_ = peerClosed_ = true;
    DropOutput();
    while (!failed_ && Receive(now)) {
    }
}

void Session::Process(uint64_t now) {
    if (now >= DeadlineUs()) {
        // Nothing is said: the base has no words for it, and a client that does not read
        // would not see them anyway.
        DropOutput();
        input_.clear();
        closing_ = true;
        return;
    }
    size_t used = 0;
    while (used < input_.size() && !closing_ && (peerGone_ || (!Busy(now) && !Backlogged()))) {
        Consume(input_[used++], now);
    }
    input_.erase(0, used);
    if (peerGone_) {
        closing_ = true;
        return;
    }
    // A client that sent its commands and closed its side still gets its answers.
    if (peerClosed_ && !Busy(now) && (input_.empty() || closing_)) closing_ = true;
}

void Session::Consume(char c, uint64_t now) {
    if (silentLogin_) return;
    if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
        if (c == '\n' || c == '\0') return;  // CR LF and CR NUL are one line end
    }
    switch (c) {
    case '\r':
        afterCarriageReturn_ = true;
        EndLine(now);
        break;
    case '\n':  // a bare line feed ends the line as well, as on a real shell
        EndLine(now);
        break;
    case '\0':
        break;
    case '\b':
    case telnet::kEraseChar:
        EraseLastChar(now);
        break;
    case telnet::kEraseLine:
        EraseLine(now);
        break;
    default:
        AddToLine(c, now);
    }
}

void Session::AddToLine(char c, uint64_t now) {
    if (line_.size() >= kMaxLine) {
        lineOverflow_ = true;
        return;
    }
    line_ += c;
    if (phase_ != Phase::Password) Echo(std::string_view(&c, 1), now);
}

void Session::EraseLastChar(uint64_t now) {
    if (line_.empty()) return;
    // Find where the last character starts, so a double-byte character goes as a whole.
    size_t last = 0;
    for (size_t i = 0; i < line_.size();) {
        last = i;
        i += IsShiftJisLead(static_cast<unsigned char>(line_[i])) && i + 1 < line_.size() ? 2 : 1;
    }
    size_t width = line_.size() - last;
    line_.erase(last);
    if (phase_ == Phase::Password) return;
    for (size_t i = 0; i < width; ++i) Echo("\b \b", now);
}

void Session::EraseLine(uint64_t now) {
    while (!line_.empty()) EraseLastChar(now);
}

void Session::EndLine(uint64_t now) {
    std::string line = std::move(line_);
    line_.clear();
    bool overflow = lineOverflow_;
    lineOverflow_ = false;
    switch (phase_) {
    case Phase::LoginId:
        Echo("\r\n", now);
        if (line.empty()) {
            Schedule("login: ", now);
        } else {
            loginId_ = std::move(line);
            Schedule("Password: ", now);
            phase_ = Phase::Password;
        }
        break;
    case Phase::Password:
        CheckLogin(line, now);
        break;
    case Phase::Shell:
        Echo("\r\n", now);
        RunCommand(line, overflow, now);
        break;
    }
}

void Session::CheckLogin(std::string& password, uint64_t now) {
    bool ok = context_.device.CheckLogin(loginId_, password);
    std::fill(password.begin(), password.end(), '\0');
    context_.transcript.Login(loginId_, ok);
    if (ok) {
        Schedule("\r\n" + std::string(kBanner) + std::string(kPrompt), now);
        phase_ = Phase::Shell;
    } else {
        Schedule("\r\nLogin incorrect\r\n", now);
        closing_ = true;
    }
}

void Session::RunCommand(const std::string& line, bool overflow, uint64_t now) {
    context_.transcript.Line(MaskSecrets(line));
    ++commandCount_;
    uint32_t delay = context_.replyDelayMs;
    if (overflow) {
        Schedule(Shell::ErrorReply(line, "line too long") + std::string(kPrompt), now, delay);
        return;
    }
    const Fault* fault = FindFault(context_.faults, line);
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Error:
            // Refused before it runs: nothing of the command takes effect.
            Schedule(Shell::ErrorReply(line, "command failed") + std::string(kPrompt), now, delay);
            return;
        case FaultKind::Silent:
            return;
        case FaultKind::Drop:
            closing_ = true;
            return;
        case FaultKind::Garbage:
            Schedule(GarbageBytes(fault->parameter, commandCount_), now, delay);
            return;
        default:
            break;  // huge, drip and delay change only how the real answer arrives
        }
    }
    ShellResult result = shell_.Run(line);
    std::string reply = std::move(result.output);
    if (result.after == ShellResult::After::Prompt) reply += kPrompt;
    uint32_t drip = 0;
    if (fault && fault->kind == FaultKind::Huge) reply = FillerLines(fault->parameter) + reply;
    if (fault && fault->kind == FaultKind::Delay) delay += fault->parameter;
    if (fault && fault->kind == FaultKind::Drip) drip = fault->parameter;
    Schedule(reply, now, delay, drip);
    if (result.after != ShellResult::After::Prompt) closing_ = true;
    if (result.after == ShellResult::After::Restart) restartRequested_ = true;
}

void Session::Echo(std::string_view text, uint64_t now) {
    if (telnet_.Echoing()) Schedule(text, now);
}

void Session::Schedule(std::string_view data, uint64_t now, uint32_t delayMs, uint32_t dripMs) {
    // Commands of a client that hung up still run, but their answers go nowhere.
    if (data.empty() || peerGone_) return;
    uint64_t due = std::max(now, lastDue_) + uint64_t{delayMs} * 1000;
    std::string escaped = EscapeIac(data);
    queuedBytes_ += escaped.size();
    if (dripMs == 0) {
        // A chunk that has begun to go out takes nothing more, so the bytes it has sent
        // are freed with it instead of piling up in front of new output.
        if (!queue_.empty() && queue_.back().due == due && queue_.back().sent == 0) queue_.back().bytes += escaped;
        else queue_.push_back({due, std::move(escaped)});
    } else {
        for (size_t i = 0; i < escaped.size(); due += uint64_t{dripMs} * 1000) {
            // A doubled 0xFF is one data byte and must not be split.
            size_t n = static_cast<unsigned char>(escaped[i]) == telnet::IAC ? 2 : 1;
            queue_.push_back({due, escaped.substr(i, n)});
            i += n;
        }
        due -= uint64_t{dripMs} * 1000;
    }
    lastDue_ = due;
}

void Session::Flush(uint64_t now) {
    while (!failed_) {
        // Option answers go between chunks, never into the middle of one.
        if (!urgent_.empty() && (queue_.empty() || queue_.front().sent == 0)) {
            size_t sent = 0;
            bool all = SendSome(urgent_, sent);
            urgent_.erase(0, sent);
            if (sent > 0) lastTrafficUs_ = now;
            if (!all) return;
            continue;
        }
        if (queue_.empty() || queue_.front().due > now) return;
        Chunk& chunk = queue_.front();
        size_t before = chunk.sent;
        bool all = SendSome(chunk.bytes, chunk.sent);
        queuedBytes_ -= chunk.sent - before;
        if (chunk.sent > before) lastTrafficUs_ = now;
        if (!all) return;
        queue_.pop_front();
    }
}

void Session::DropOutput() {
    urgent_.clear();
    queue_.clear();
    queuedBytes_ = 0;
}

bool Session::SendSome(std::string& bytes, size_t& sent) {
    while (sent < bytes.size()) {
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) failed_ = true;
            return false;
        }
    }
    return true;
}

bool Session::WantsRead() const {
    return !peerClosed_ && !failed_ && !closing_ && input_.size() < kMaxBufferedInput && !Backlogged();
}

bool Session::WantsWrite(uint64_t now) const {
    return !urgent_.empty() || (!queue_.empty() && queue_.front().due <= now);
}

bool Session::CanProcess(uint64_t now) const {
    return !input_.empty() && !closing_ && !Busy(now) && !Backlogged();
}

uint64_t Session::NextDueUs(uint64_t now) const {
    if (CanProcess(now)) return now;
    uint64_t next = DeadlineUs();
    if (!queue_.empty() && queue_.front().due > now) next = std::min(next, queue_.front().due);
    return next;
}

uint64_t Session::DeadlineUs() const {
    const SessionLimits& limits = context_.limits;
    uint64_t from = startUs_, limit = limits.loginUs;
    if (phase_ == Phase::Shell) {
        from = std::max(lastTrafficUs_, lastDue_);
        limit = limits.idleUs;
    }
    return limit >= kNoLimit - from ? kNoLimit : from + limit;
}

bool Session::Finished() const {
    return failed_ || (closing_ && urgent_.empty() && queue_.empty());
}

bool Session::TakeRestartRequest() {
    bool requested = restartRequested_;
    restartRequested_ = false;
    return requested;
}

}  // namespace basesim
