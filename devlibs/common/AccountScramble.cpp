#include "AccountScramble.h"

#include <cstring>

namespace devlibs {

const char kScrambleAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

namespace {

constexpr int kAlphabetSize = 64;
// Position-dependent offsets, so that equal characters scramble differently.
constexpr unsigned char kOffsets[] = {41, 7, 58, 23, 36, 12, 49, 30, 3, 61, 18, 44, 27, 55, 9, 34};

int IndexOf(char c) {
    const char* p = std::strchr(kScrambleAlphabet, c);
    return (c != '\0' && p != nullptr) ? static_cast<int>(p - kScrambleAlphabet) : -1;
}

// The shift for position i: a fixed offset, the length, and the previous plain character,
// so that a change early in the text changes everything after it.
int Shift(std::size_t i, std::size_t length, int previousPlain) {
    return static_cast<int>(kOffsets[i % sizeof kOffsets] + 5 * length + 3 * i) + previousPlain;
}

}  // namespace

bool IsScrambled(std::string_view text) { return !text.empty() && text.front() == kScrambleMarker; }

bool Scramble(std::string_view plain, std::string* out) {
    std::string result(1, kScrambleMarker);
    int previous = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int index = IndexOf(plain[i]);
        if (index < 0) return false;
        result += kScrambleAlphabet[(index + Shift(i, plain.size(), previous)) % kAlphabetSize];
        previous = index;
    }
    *out = std::move(result);
    return true;
}

bool Unscramble(std::string_view text, std::string* out) {
    if (!IsScrambled(text)) return false;
    text.remove_prefix(1);
    std::string result;
    int previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int index = IndexOf(text[i]);
        if (index < 0) return false;
        const int shift = Shift(i, text.size(), previous) % kAlphabetSize;
        const int plain = (index - shift + kAlphabetSize) % kAlphabetSize;
        result += kScrambleAlphabet[plain];
        previous = plain;
    }
    *out = std::move(result);
    return true;
}

}  // namespace devlibs
