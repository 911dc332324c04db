/*
 * Keeps the table of DOS calls in force, choosing the native one on first use.
 */
#include "platform/dos_services.h"

namespace quorveln {

namespace {
const DosCalls* g_calls = nullptr;
}  // namespace

const DosCalls& Dos() {
  if (g_calls == nullptr) g_calls = &NativeDosCalls();
  return *g_calls;
}

const DosCalls& InstallDosCalls(const DosCalls& calls) {
  // Read through Dos(), so there is a table to restore even before first use.
  const DosCalls& previous = Dos();
  g_calls = &calls;
  return previous;
}

}  // namespace quorveln
