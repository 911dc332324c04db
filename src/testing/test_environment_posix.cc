/*
 * Writes through to the C library's environment: an empty value removes the name, any other
 * overwrites it.
 */
#include <stdlib.h>

#include "testing/test_environment.h"

namespace quorveln {

void SetTestEnvironment(const std::string& name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace quorveln
