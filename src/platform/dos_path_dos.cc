#include "platform/dos_path.h"

// DOS takes its own paths as they are written.
uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  *native = dos_path;
  return 0;
}
