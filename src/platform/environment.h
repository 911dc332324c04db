#pragma once
// The value of an environment variable by name, empty if it is not set. GetEnvironment reads the
// process's environment unless a test has installed another reader.

#include <string>
#include <string_view>

namespace quorveln {

std::string GetEnvironment(std::string_view name);

/// The process's own environment.
std::string NativeEnvironment(std::string_view name);

using EnvironmentReader = std::string (*)(std::string_view name);

/// Makes GetEnvironment use `reader` (for tests) and returns the reader it replaces.
EnvironmentReader InstallEnvironmentReader(EnvironmentReader reader);

}  // namespace quorveln
