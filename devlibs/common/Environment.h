// Process environment and module location, for the run-time libraries and their tests.
#pragma once

#include <string>

namespace devlibs {

// The variable's value, or an empty string when unset.
std::string GetEnvVar(const char* name);
// Sets (value non-null) or removes (value null) a variable of this process.
void SetEnvVar(const char* name, const char* value);

// Directory (with a trailing separator) of the module that contains addressInModule,
// or an empty string when the system cannot tell.
std::string ModuleDirectory(const void* addressInModule);

}  // namespace devlibs
