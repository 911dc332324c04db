#include "platform/dos_path.h"

uint16_t TranslateDosPath(const char* dos_path, bool /*for_create*/, std::string* native) {
  *native = dos_path;
  if (native->empty()) return 2;
  return 0;
}
