#include "SimHarness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace basesim_test {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& outputFile) {
    std::vector<char*> argv;
    std::string exe = BASESIM_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The JSON string starting at text[i] (just after the opening quote), bytes restored.
std::string DecodeJsonString(std::string_view text, size_t i) {
    std::string out;
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            out += text[i++];
        } else if (text[i + 1] == 'u') {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 4)), nullptr, 16));
            i += 6;
        } else {
            out += text[i + 1];
            i += 2;
        }
    }
    return out;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "basesim-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunSimulatorToExit(const std::vector<std::string>& args, std::string& output) {
    TempDir dir;
    pid_t pid = Spawn(args, dir.File("output"));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    output = ReadWholeFile(dir.File("output"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SimProcess::SimProcess(std::vector<std::string> args) {
    std::string portFile = dir_.File("port");
    args.insert(args.begin(), {"--listen", "127.0.0.1:0", "--port-file", portFile, "--transcript",
                               dir_.File("transcript.jsonl")});
    pid_ = Spawn(args, dir_.File("output"));
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && Clock::now() < deadline) {
        std::string text = ReadWholeFile(portFile);
        if (!text.empty()) {
            port_ = static_cast<uint16_t>(std::stoi(text));
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimProcess::~SimProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // A clean stop is exit code 0; anything else (a sanitizer report, a crash) fails the test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "simulator ended with status " << status << ":\n" << ReadWholeFile(dir_.File("output"));
    }
}

std::vector<std::string> SimProcess::TranscriptValues(std::string_view key) const {
    std::vector<std::string> values;
    std::istringstream lines(Transcript());
    std::string needle = "\"" + std::string(key) + "\": \"";
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(needle);
        if (at != std::string::npos) values.push_back(DecodeJsonString(line, at + needle.size()));
    }
    return values;
}

RawClient::RawClient(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

void RawClient::Send(std::string_view bytes) {
    if (fd_ >= 0) send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool RawClient::Fill(int timeoutMs) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string RawClient::ReadUntil(std::initializer_list<std::string_view> endings, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t best = std::string::npos;
        for (std::string_view e : endings) {
            size_t at = buffer_.find(e);
            if (at != std::string::npos) best = std::min(best, at + e.size());
        }
        if (best != std::string::npos) {
            std::string out = buffer_.substr(0, best);
            buffer_.erase(0, best);
            return out;
        }
        if (!Fill(MsLeft(deadline)) && (eof_ || MsLeft(deadline) == 0)) {
            return std::exchange(buffer_, {});
        }
    }
}

std::string RawClient::ReadFor(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (MsLeft(deadline) > 0 && !eof_) Fill(MsLeft(deadline));
    return std::exchange(buffer_, {});
}

bool RawClient::WaitClosed(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!eof_ && (Fill(MsLeft(deadline)) || eof_)) {
    }
    return eof_;
}

std::string RawClient::Login(std::string_view id, std::string_view password) {
    ReadUntil("login: ");
    Send(std::string(id) + "\r\n");
    ReadUntil("Password: ");
    Send(std::string(password) + "\r\n");
    return ReadUntil({"\r\n>", "Login incorrect\r\n"});
}

std::string RawClient::Command(std::string_view line) {
    Send(std::string(line) + "\r");
    return ReadUntil("\r\n>");
}

std::vector<std::string> RunAsAdmin(uint16_t port, std::initializer_list<std::string_view> lines) {
    RawClient client(port);
    client.Login("Admin", "");
    std::vector<std::string> replies;
    for (std::string_view line : lines) replies.push_back(client.Command(line));
    return replies;
}

}  // namespace basesim_test
