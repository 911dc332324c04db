/*
 * Lookups go through one replaceable function pointer, which starts out as the platform's native
 * reader.
 */
#include "platform/environment.h"

namespace quorveln {

namespace {
EnvironmentReader g_reader = NativeEnvironment;
}  // namespace

std::string GetEnvironment(std::string_view name) { return g_reader(name); }

EnvironmentReader InstallEnvironmentReader(EnvironmentReader reader) {
  EnvironmentReader previous = g_reader;
  // The swap lasts until another install, so a caller restores the old reader by passing
  // `previous` back.
  g_reader = reader;
  return previous;
}

}  // namespace quorveln
