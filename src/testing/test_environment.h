#pragma once
// Changes this process's environment for the span of a test, so that GetEnvironment and the
// programs a test starts see the change.

#include <string>

/// Sets `name` to `value`; an empty value unsets the name, as GetEnvironment cannot tell the two
/// apart.
void SetTestEnvironment(const std::string& name, const std::string& value);
void UnsetTestEnvironment(const std::string& name);
