// The reply text routines (CutAtChar, StripBlanks, FindReplyField, the character
// checks) and the reply matching step of the command channel (MatchReplyByte).
// Input: a byte choosing the length limit, the stop byte, then a field name (or reply
// ending) up to the first NUL and the reply text after it.
// Checked: results stay within their limits and come from the reply; a field look-up
// that finds nothing leaves its buffer alone; the matching reports an ending only where
// the reply ends with it, and (shell endings) at every place it does.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "link/CommandChannel.h"
#include "link/TextRoutines.h"
#include "state/WizardState.h"

namespace {

constexpr unsigned char Untouched = 0xA5;

bool StartsWithText(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool EndsWithText(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void CheckCutAndStrip(const std::string& reply, char stop, int maxLen) {
    const std::string_view text(reply.c_str());
    const size_t room = maxLen - 1 > 0 ? static_cast<size_t>(std::min(maxLen, CutBufferSize) - 1) : 0;

    const std::string_view cut(CutAtChar(reply.c_str(), stop, maxLen));
    FUZZ_CHECK(cut.size() <= room);
    FUZZ_CHECK(StartsWithText(text, cut));
    FUZZ_CHECK(stop == '\0' || cut.find(stop) == std::string_view::npos);

    const std::string_view stripped(StripBlanks(reply.c_str(), maxLen));
    FUZZ_CHECK(stripped.size() <= std::min<size_t>(room, BlankFreeBufferSize - 1));
    FUZZ_CHECK(stripped.find(' ') == std::string_view::npos);
    FUZZ_CHECK(fuzz::IsSubsequenceOf(stripped, text));
}

void CheckFieldLookUp(const std::string& name, const std::string& reply, int maxLen) {
    // Exactly maxLen bytes, so a write past the caller's limit is an overflow.
    std::vector<char> out(static_cast<size_t>(maxLen > 0 ? maxLen : 1), static_cast<char>(Untouched));
    const int found = FindReplyField(name.c_str(), reply.c_str(), out.data(), maxLen);
    FUZZ_CHECK(found == 0 || found == 1);
    if (!found) {
        for (const char c : out) FUZZ_CHECK(static_cast<unsigned char>(c) == Untouched);
        return;
    }
    FUZZ_CHECK(maxLen > 0);
    const void* end = std::memchr(out.data(), '\0', out.size());
    FUZZ_CHECK(end != nullptr);
    const std::string_view value(out.data());
    FUZZ_CHECK(value.find('\r') == std::string_view::npos);
    FUZZ_CHECK(std::strstr(reply.c_str(), out.data()) != nullptr);
}

void CheckCharacterClasses(const std::string& text) {
    const int alnum = IsAlphanumeric(text.c_str());
    const int word = IsAlnumDashUnderscore(text.c_str());
    FUZZ_CHECK(alnum == 0 || alnum == 1);
    FUZZ_CHECK(word == 0 || word == 1);
    if (alnum) FUZZ_CHECK(word);
    if (word) FUZZ_CHECK(!HasControlByte(std::string_view(text.c_str())));
}

void ResetPositions(ReplyPattern* patterns) {
    for (ReplyPattern* p = patterns; p->Text[0] != '\0'; ++p) p->MatchPos = 0;
}

// Feeds the reply through the matching step as the channel does (a NUL byte is never
// handed on), starting afresh after each reported ending, as a new command would.
// complete: also every completed ending must be reported where it completes.
void CheckMatching(ReplyPattern* patterns, const std::string& reply, bool retryFirst, bool complete) {
    ResetPositions(patterns);
    std::string received;
    for (const char c : reply) {
        if (c == '\0') continue;
        received.push_back(c);
        const int matched = MatchReplyByte(patterns, c, retryFirst);
        if (matched != NoMatch) {
            FUZZ_CHECK(matched >= 0 && patterns[matched].Text[0] != '\0');
            FUZZ_CHECK(EndsWithText(received, patterns[matched].Text));
            for (int i = 0; patterns[i].Text[0] != '\0'; ++i) {
                // The longest ending that completed wins.
                if (EndsWithText(received, patterns[i].Text))
                    FUZZ_CHECK(std::strlen(patterns[i].Text) <= std::strlen(patterns[matched].Text));
            }
            ResetPositions(patterns);
            received.clear();
        } else if (complete) {
            for (int i = 0; patterns[i].Text[0] != '\0'; ++i) FUZZ_CHECK(!EndsWithText(received, patterns[i].Text));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // -10 to 755: below, at and beyond the 640-byte work buffers.
    const int maxLen = data[0] * 3 - 10;
    const char stop = static_cast<char>(data[1]);
    const std::string_view rest = fuzz::AsText(data + 2, size - 2);
    const size_t nul = rest.find('\0');
    const std::string name(nul == std::string_view::npos ? std::string_view() : rest.substr(0, nul));
    const std::string reply(nul == std::string_view::npos ? rest : rest.substr(nul + 1));

    CheckCutAndStrip(reply, stop, maxLen);
    CheckFieldLookUp(name, reply, maxLen);
    CheckCharacterClasses(name);
    CheckCharacterClasses(reply);

    // The channel's own endings: the shell's (\r\n>, ERROR) are found wherever they
    // complete; the modem's form does not retry a byte, so only what it reports is checked.
    static ReplyEndings shell = ShellEndings();
    static ReplyEndings modem = ModemEndings();
    CheckMatching(shell.data(), reply, true, true);
    CheckMatching(modem.data(), reply, false, false);

    // The name as an ending of its own, in both forms.
    if (!name.empty() && name.size() < sizeof(ReplyPattern::Text)) {
        ReplyPattern own[2] = {};
        std::memcpy(own[0].Text, name.data(), name.size());
        CheckMatching(own, reply, true, false);
        CheckMatching(own, reply, false, false);
    }
    return 0;
}
