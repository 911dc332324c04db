#pragma once
// The environment in tests. In-process code reads it through GetEnvironment, which a
// ScopedEnvironment points at a map; a program a test starts takes its environment as an
// argument (run_program.h). SetTestEnvironment changes the process's own environment, for what
// a copy of the test binary started by the test framework must see.

#include <map>
#include <string>

#include "platform/environment.h"

namespace quorveln {

using EnvironmentMap = std::map<std::string, std::string>;

/// For the span of a scope GetEnvironment gives the values of `variables` and takes every other
/// name as not set; then it reads what it read before.
struct ScopedEnvironment {
  explicit ScopedEnvironment(EnvironmentMap set_variables);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  EnvironmentMap variables;
  const ScopedEnvironment* previous;
  EnvironmentReader previous_reader;
};

/// Sets `name` to `value` in the process's environment; an empty value unsets the name, as
/// GetEnvironment cannot tell the two apart.
void SetTestEnvironment(const std::string& name, const std::string& value);

}  // namespace quorveln
