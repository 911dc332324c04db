#include "testing/test_files.h"

std::string FullDiskName() { return "/DEV/FULL"; }
