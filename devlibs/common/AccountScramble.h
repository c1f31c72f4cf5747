// The scrambled form of an account ID or password, as installations store the service
// account. It keeps the account out of plain sight in a settings file; it is not
// encryption, and anyone with this code can reverse it.
//
// Form: the marker '~', then one character per plain character, all from
// kScrambleAlphabet (letters, digits, '-' and '_': safe as an INI value). Plain texts
// are made of the same characters, so a plain account never starts with '~'.
#pragma once

#include <string>
#include <string_view>

namespace devlibs {

inline constexpr char kScrambleMarker = '~';
extern const char kScrambleAlphabet[];  // 64 characters

// The wizard holds each scrambled text in 10 bytes: marker, 8 characters, NUL.
inline constexpr std::size_t kMaxServiceAccountChars = 8;

bool IsScrambled(std::string_view text);
// False when plain holds a character outside the alphabet.
bool Scramble(std::string_view plain, std::string* out);
// False when text is not a well-formed scrambled text.
bool Unscramble(std::string_view text, std::string* out);

}  // namespace devlibs
