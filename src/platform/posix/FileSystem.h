// File helpers shared by the POSIX implementation files.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// Creates the directory and its missing parents, private to the user.
bool MakeDirectories(const std::string& path);
// Writes all bytes, retrying short writes; false on the first error.
bool WriteAll(int fd, std::string_view bytes);
// Environment variable, or empty when unset.
std::string EnvText(const char* name);

}  // namespace platform::posix
