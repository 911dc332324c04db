// Reads the process's own environment block, because the C library's copy may not reflect a
// variable changed after start-up.

#include <windows.h>

#include <string>

#include "platform/environment.h"
#include "platform/wide_text_win32.h"

namespace quorveln {

std::string NativeEnvironment(std::string_view name) {
  std::wstring wide_name = WideFromCp437(name);
  std::wstring value(64, L'\0');
  for (;;) {
    DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return std::string();  // not set, or set to nothing
    if (length < value.size()) {
      value.resize(length);
      return Cp437FromWide(value);
    }
    value.assign(length, L'\0');  // too small: `length` counts the terminating NUL
  }
}

}  // namespace quorveln
