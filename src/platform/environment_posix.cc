/*
 * Looks a variable up with getenv, through a NUL-terminated copy because a string_view need not
 * end in one.
 */
#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace quorveln {

std::string NativeEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace quorveln
