// The profile (INI) reader through its public functions (platform/Platform.h), and the
// wizard's readers of VARNOX.INI on top of it (provider profiles, service account).
// Input: the file's bytes, written to a scratch file for each run.
// Queried: the section names, into buffers of many sizes; the text before '=' of the
// file's lines (at most 8) as keys, each in one of the sections (the nameless one
// first), into buffers of three sizes and as a number; then the wizard's own reading of the file.
// Checked: a list of section names or a value read into a smaller buffer is the head of
// the whole one, cut at most one byte short of the room (never half a double-byte
// character) and terminated; nothing is written past the buffer (exact-size heap
// buffers).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Platform.h"
#include "state/WizardState.h"
#include "store/AdslProfiles.h"
#include "store/ServiceAccount.h"

namespace {

constexpr size_t MaxSections = 8;
constexpr size_t MaxFileKeys = 8;

const fuzz::ScratchFile& File() {
    static const fuzz::ScratchFile file("VARNOX.INI");
    return file;
}

std::unique_ptr<char[]> Buffer(size_t size) {
    auto buffer = std::make_unique<char[]>(size);
    std::memset(buffer.get(), 0x5A, size);
    return buffer;
}

// The whole list, then the list into buffers of 1 to 3 bytes and of about eight sizes
// spread up to a little past its length.
std::vector<std::string> CheckSectionNames(const char* path, size_t fileSize) {
    const auto roomy = static_cast<uint32_t>(fileSize + 3);
    auto all = Buffer(roomy);
    const uint32_t length = platform::ReadProfileSectionNames(all.get(), roomy, path);
    FUZZ_CHECK(length + 1 < roomy);
    FUZZ_CHECK(all[length] == '\0' && (length == 0 || all[length - 1] == '\0'));
    const std::string list(all.get(), length + 1);

    const uint32_t step = length / 8 + 1;
    for (uint32_t size = 1; size <= length + 3; size += (size < 4 ? 1 : step)) {
        auto buffer = Buffer(size);
        const uint32_t got = platform::ReadProfileSectionNames(buffer.get(), size, path);
        if (got == length && size > length) {
            FUZZ_CHECK(std::memcmp(buffer.get(), list.data(), list.size()) == 0);
            continue;
        }
        // Cut: the list's head, at most one byte short of the room, then NULs only.
        FUZZ_CHECK(got == (size >= 2 ? size - 2 : 0));
        size_t same = 0;
        while (same < size && same < list.size() && buffer[same] == list[same]) ++same;
        for (size_t i = same; i < size; ++i) FUZZ_CHECK(buffer[i] == '\0');
        FUZZ_CHECK(same + 3 >= size);
    }

    std::vector<std::string> names{""};  // the keys before the first header
    for (size_t at = 0; at < length && names.size() <= MaxSections; at += names.back().size() + 1)
        names.emplace_back(list.c_str() + at);
    return names;
}

// The value into a buffer big enough for any, then into smaller ones.
void CheckValue(const char* path, const std::string& section, const char* key, size_t fileSize) {
    const auto roomy = static_cast<uint32_t>(fileSize + 16);
    auto whole = Buffer(roomy);
    const uint32_t length = platform::ReadProfileString(section.c_str(), key, "default", whole.get(), roomy, path);
    FUZZ_CHECK(length < roomy && whole[length] == '\0');

    for (const uint32_t size : {length / 2 + 1, length}) {
        if (size == 0) continue;
        auto buffer = Buffer(size);
        const uint32_t got = platform::ReadProfileString(section.c_str(), key, "default", buffer.get(), size, path);
        FUZZ_CHECK(got < size && buffer[got] == '\0');
        FUZZ_CHECK(std::memcmp(buffer.get(), whole.get(), got) == 0);
        // At most one byte short: a double-byte character that would not fit whole.
        FUZZ_CHECK(got + 1 >= std::min(length, size - 1));
    }
    platform::ReadProfileInt(section.c_str(), key, -7, path);
}

// The text before '=' on the first lines that have one: keys the file may well hold.
std::vector<std::string> KeysOfTheFile(std::string_view bytes) {
    std::vector<std::string> keys;
    for (const std::string& line : fuzz::Split(bytes, '\n')) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        keys.push_back(line.substr(0, equals));
        if (keys.size() == MaxFileKeys) break;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    File().Write(bytes);
    const char* path = File().Path();

    const std::vector<std::string> sections = CheckSectionNames(path, size);
    const std::vector<std::string> fileKeys = KeysOfTheFile(bytes);
    size_t next = 0;
    for (const std::string& key : fileKeys) CheckValue(path, sections[next++ % sections.size()], key.c_str(), size);

    // Provider profiles (names, modes and numbers of every section) and the account.
    CopyText(WizardState.IniPath, path);
    LoadAdslProfiles();
    LoadServiceAccount();
    return 0;
}
