#include "testing/test_files.h"

namespace quorveln {

std::string FullDiskName() { return "/DEV/FULL"; }

}  // namespace quorveln
