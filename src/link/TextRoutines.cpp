#include "link/TextRoutines.h"

#include <algorithm>
#include <cstring>

#include "state/WizardState.h"

namespace {

char CutBuffer[CutBufferSize];
char BlankFreeBuffer[BlankFreeBufferSize];
char CleanReplyBuffer[CleanReplyBufferSize];

// How many bytes of text may be taken when the result must fit min(maxLen, bufferSize)
// bytes with its terminator. A double-byte character that would not fit whole is left
// out, so a cut never leaves half a character behind.
size_t UsableLength(const char* text, int maxLen, int bufferSize) {
    int limit = std::min(maxLen, bufferSize) - 1;
    if (limit <= 0) return 0;
    return SjisPrefixLength(text, static_cast<size_t>(limit));
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

const char* CutAtChar(const char* text, char stopChar, int maxLen) {
    if (!text) text = "";
    size_t n = UsableLength(text, maxLen, CutBufferSize);
    std::memcpy(CutBuffer, text, n);
    CutBuffer[n] = '\0';
    // Stop characters in use (CR) never occur inside a double-byte character.
    if (char* stop = static_cast<char*>(std::memchr(CutBuffer, stopChar, n))) *stop = '\0';
    return CutBuffer;
}

const char* StripBlanks(const char* text, int maxLen) {
    if (!text) text = "";
    // The limit counts the bytes consumed, blanks included, not the bytes kept.
    size_t consumed = UsableLength(text, maxLen, BlankFreeBufferSize);
    size_t kept = 0;
    for (size_t i = 0; i < consumed; ++i) {
        if (text[i] != ' ') BlankFreeBuffer[kept++] = text[i];
    }
    BlankFreeBuffer[kept] = '\0';
    return BlankFreeBuffer;
}

int FindReplyField(const char* name, const char* reply, char* out, int maxLen) {
    if (!name || !reply || !out || reply[0] == '\0' || maxLen <= 0) return 0;
    const char* found = std::strstr(reply, name);
    if (!found) return 0;
    const char* value = found + std::strlen(name);
    // Dot leaders: "MODE ........ router2".
    while (*value == ' ' || *value == '.') ++value;
    CopyText(out, static_cast<size_t>(maxLen), CutAtChar(value, '\r', maxLen));
    return 1;
}

const char* CleanAtReply(const char* text) {
    if (!text) text = "";
    size_t out = 0;
    bool firstTripleSeen = false;
    const size_t room = CleanReplyBufferSize - 1;
    auto put = [&](const char* bytes, size_t count) {
        count = std::min(count, room - out);
        std::memcpy(CleanReplyBuffer + out, bytes, count);
        out += count;
    };
    const char* p = text;
    while (*p && out < room) {
        if (StartsWith(p, "\r\n>")) {
            // The shell echoes its prompt around the modem's answer; it is not part of it.
            p += 3;
        } else if (StartsWith(p, "\r\r\n")) {
            if (firstTripleSeen) {
                put("\r\n", 2);
            } else {
                put(p, 3);
                firstTripleSeen = true;
            }
            p += 3;
        } else {
            put(p, 1);
            ++p;
        }
    }
    CleanReplyBuffer[out] = '\0';
    return CleanReplyBuffer;
}

int IsAlphanumeric(const char* text) {
    if (!text) return 1;
    for (const char* p = text; *p; ++p) {
        if (!IsAsciiAlnum(static_cast<unsigned char>(*p))) return 0;
    }
    return 1;
}

int IsAlnumDashUnderscore(const char* text) {
    if (!text) return 1;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!IsAsciiAlnum(c) && c != '-' && c != '_') return 0;
    }
    return 1;
}

bool HasControlByte(std::string_view bytes) {
    for (const unsigned char b : bytes) {
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}
