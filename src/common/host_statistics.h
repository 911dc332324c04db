#pragma once
// The eight numbers the host's statistics record gives: four running totals and four counters
// of the current period.

#include <cstdint>

namespace quorveln {

struct HostStatistics {
  int32_t total_calls = 0;
  int32_t total_users = 0;
  int32_t total_files = 0;
  int32_t total_msgs = 0;
  uint16_t period_calls = 0;
  uint16_t period_msgs = 0;
  uint16_t period_downloads = 0;
  uint16_t period_uploads = 0;
};

}  // namespace quorveln
