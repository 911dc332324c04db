#include "testing/test_files.h"

namespace quorveln {

// Windows has no device that is always full.
std::string FullDiskName() { return std::string(); }

}  // namespace quorveln
