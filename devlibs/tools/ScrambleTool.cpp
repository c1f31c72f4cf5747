// varnox-scramble ID
//
// Reads the password from standard input (without echo when that is a terminal, so it
// never shows on the screen or in the shell's history) and prints the scrambled ID and
// password, ready for the installation's settings.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "common/AccountScramble.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Turns terminal echo off for its lifetime, when standard input is a terminal.
class EchoOff {
public:
    EchoOff() {
#ifdef _WIN32
        input_ = GetStdHandle(STD_INPUT_HANDLE);
        active_ = GetConsoleMode(input_, &saved_) && SetConsoleMode(input_, saved_ & ~ENABLE_ECHO_INPUT);
#else
        active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
#endif
    }
    ~EchoOff() {
        if (!active_) return;
#ifdef _WIN32
        SetConsoleMode(input_, saved_);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
    }
    bool Active() const { return active_; }

private:
    bool active_ = false;
#ifdef _WIN32
    HANDLE input_ = nullptr;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
};

void Usage() {
    std::cerr << "usage: varnox-scramble ID   (the password is read from standard input)\n"
                 "Prints the scrambled ID and password of the service account. Each may have\n"
                 "at most " << devlibs::kMaxServiceAccountChars
              << " characters: letters, digits, '-' and '_'.\n"
                 "The scrambled form only keeps the account out of plain sight; it is not encryption.\n";
}

bool ReadPassword(std::string* password) {
    EchoOff quiet;
    if (quiet.Active()) std::cerr << "Password: " << std::flush;
    const bool ok = static_cast<bool>(std::getline(std::cin, *password));
    if (quiet.Active()) std::cerr << "\n";
    if (!password->empty() && password->back() == '\r') password->pop_back();
    return ok || !password->empty();
}

bool ScrambleOne(const char* what, const std::string& plain, std::string* out) {
    if (plain.size() > devlibs::kMaxServiceAccountChars || !devlibs::Scramble(plain, out)) {
        std::cerr << "varnox-scramble: the " << what << " must have at most " << devlibs::kMaxServiceAccountChars
                  << " characters, each a letter, a digit, '-' or '_'\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage();
        return argc == 2 ? 0 : 2;
    }
    const std::string id = argv[1];
    std::string password;
    if (!ReadPassword(&password)) {
        std::cerr << "varnox-scramble: no password given on standard input\n";
        return 2;
    }
    std::string scrambledId, scrambledPassword;
    if (id.empty() || !ScrambleOne("ID", id, &scrambledId) ||
        !ScrambleOne("password", password, &scrambledPassword)) {
        return 1;
    }
    std::cout << "ID=" << scrambledId << "\nPassword=" << scrambledPassword << "\n";
    return 0;
}
