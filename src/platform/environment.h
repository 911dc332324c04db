#pragma once
// The value of an environment variable by name, empty when it is not set. GetEnvironment asks
// the process's environment unless a test installed another reader.

#include <string>
#include <string_view>

namespace quorveln {

std::string GetEnvironment(std::string_view name);

/// The process's own environment.
std::string NativeEnvironment(std::string_view name);

using EnvironmentReader = std::string (*)(std::string_view name);

/// Makes `reader` what GetEnvironment asks (tests) and gives the reader it replaces.
EnvironmentReader InstallEnvironmentReader(EnvironmentReader reader);

}  // namespace quorveln
