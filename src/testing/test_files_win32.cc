/*
 * Refuses small disks: construction leaves path empty and sets why, and FillDisk reports false
 * without writing.
 */
#include "testing/test_files.h"

namespace quorveln {

ScopedSmallDisk::ScopedSmallDisk(uint64_t, uint64_t, uint32_t, uint32_t, const std::string&) {
  why = "no small disk can be mounted here";
}

ScopedSmallDisk::~ScopedSmallDisk() = default;

bool FillDisk(const std::string&, const std::string&, uint64_t) { return false; }

}  // namespace quorveln
