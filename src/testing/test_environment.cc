/*
 * Serves environment lookups from the innermost live scope: scopes form a stack linked by
 * `previous`, so they must end in reverse order of creation.
 */
#include "testing/test_environment.h"

#include <utility>

namespace quorveln {

namespace {

const ScopedEnvironment* g_environment = nullptr;

std::string ReadScopedEnvironment(std::string_view name) {
  auto it = g_environment->variables.find(std::string(name));
  return it == g_environment->variables.end() ? std::string() : it->second;
}

}  // namespace

// The scope is published before its reader is installed, since the reader dereferences it.
ScopedEnvironment::ScopedEnvironment(EnvironmentMap set_variables)
    : variables(std::move(set_variables)),
      previous(std::exchange(g_environment, this)),
      previous_reader(InstallEnvironmentReader(ReadScopedEnvironment)) {}

ScopedEnvironment::~ScopedEnvironment() {
  g_environment = previous;
  (void)InstallEnvironmentReader(previous_reader);
}

}  // namespace quorveln
