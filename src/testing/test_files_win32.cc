#include "testing/test_files.h"

// Windows has no device that is always full.
std::string FullDiskName() { return std::string(); }
