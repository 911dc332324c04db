#include <stdlib.h>

#include "testing/test_environment.h"

namespace quorveln {

// _putenv_s changes the C library's copy and the process's own block together, so getenv and
// GetEnvironmentVariableW agree; an empty value removes the variable.
void SetTestEnvironment(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

}  // namespace quorveln
