#include "platform/dos_services.h"

#include "common/short_string.h"
#include "platform/dos_path.h"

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

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.error != 0 || b.error != 0 || a.exists != b.exists || a.volume != b.volume ||
      a.file != b.file) {
    return false;
  }
  // An entry is its number on the volume, where the system has one; DOS, which has none, names
  // an existing entry too, by its canonical name.
  if (a.exists && a.name.empty() && b.name.empty()) return true;
  return a.name == b.name || (SystemFoldsCase() && UpperCased(a.name) == UpperCased(b.name));
}

bool SameFile(std::string_view a, std::string_view b) {
  std::string first(a);
  std::string second(b);
  return SameFile(IdentifyFile(first.c_str()), IdentifyFile(second.c_str()));
}

}  // namespace quorveln
