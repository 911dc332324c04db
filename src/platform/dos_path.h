#pragma once
// Turns a DOS path as the configuration and the host's records hold it into a path for the
// operating system.

#include <cstdint>
#include <string>

/// Fills `native` and gives 0, or gives the DOS error code that the open would fail with.
/// `for_create` is set when the last component may be a file that does not exist yet.
uint16_t TranslateDosPath(const char* dos_path, bool for_create, std::string* native);
