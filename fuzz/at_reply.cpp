// The cleaning of a modem reply (CleanAtReply): prompt echoes removed, repeated
// CR CR LF folded. Input: the reply text (up to its first NUL, as the channel holds it).
// Checked: the clean form only drops bytes (it is a subsequence of the reply, so never
// longer: the channel copies it back over the reply in place) and fits its buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "link/TextRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(fuzz::AsText(data, size));
    const std::string_view text(reply.c_str());  // up to the first NUL

    const char* clean = CleanAtReply(reply.c_str());
    const std::string_view cleaned(clean, ::strnlen(clean, CleanReplyBufferSize));
    FUZZ_CHECK(cleaned.size() < static_cast<size_t>(CleanReplyBufferSize));
    FUZZ_CHECK(cleaned.size() <= text.size());
    FUZZ_CHECK(fuzz::IsSubsequenceOf(cleaned, text));
    // A reply that holds neither a prompt echo nor CR CR LF comes back as it was (as
    // much of it as the buffer takes).
    if (text.find("\r\n>") == std::string_view::npos && text.find("\r\r\n") == std::string_view::npos)
        FUZZ_CHECK(cleaned == text.substr(0, CleanReplyBufferSize - 1));
    return 0;
}
