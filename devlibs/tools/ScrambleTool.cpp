// varnox-scramble [--ini FILE] ID
//
// Reads the password from standard input (without echo when that is a terminal, so it
// never shows on the screen or in the shell's history) and prints the scrambled ID and
// password, ready for the installation's settings; with --ini, writes them into the
// [VARNOX] section of that VARNOX.INI instead (the Debian package's maintainer scripts
// do so), keeping the rest of the file as it is.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "ProfileAccount.h"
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
    std::cerr << "usage: varnox-scramble [--ini FILE] ID   (the password is read from standard input)\n"
                 "Prints the scrambled ID and password of the service account, or with --ini writes\n"
                 "them into the [VARNOX] section of FILE (a VARNOX.INI). Each may have\n"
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

// Writes the account into the INI file: a new file beside it, renamed over it, so that a
// failure part way never leaves a half-written file; the file keeps its permissions.
bool WriteIntoIni(const std::string& path, const devlibs::ServiceAccount& scrambled) {
    namespace fs = std::filesystem;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "varnox-scramble: cannot read " << path << "\n";
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << devlibs::WithServiceAccount(text, scrambled);
        out.close();
        if (!out) {
            std::cerr << "varnox-scramble: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::permissions(temporary, fs::status(path).permissions(), error);
    if (!error) fs::rename(temporary, path, error);
    if (error) {
        std::cerr << "varnox-scramble: cannot replace " << path << ": " << error.message() << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ini;
    int first = 1;
    if (argc == 4 && std::strcmp(argv[1], "--ini") == 0) {
        ini = argv[2];
        first = 3;
    }
    if (argc != first + 1 || std::strcmp(argv[first], "--help") == 0 || std::strcmp(argv[first], "-h") == 0) {
        Usage();
        return argc == 2 ? 0 : 2;
    }
    devlibs::ServiceAccount plain{argv[first], {}};
    if (!ReadPassword(&plain.password)) {
        std::cerr << "varnox-scramble: no password given on standard input\n";
        return 2;
    }
    devlibs::ServiceAccount scrambled;
    std::string why;
    if (!devlibs::ScrambleServiceAccount(plain, &scrambled, &why)) {
        std::cerr << "varnox-scramble: " << why << "\n";
        return 1;
    }
    if (!ini.empty()) return WriteIntoIni(ini, scrambled) ? 0 : 1;
    std::cout << "ID=" << scrambled.id << "\nPassword=" << scrambled.password << "\n";
    return 0;
}
