#pragma once
// The two pages a run makes, in the order it makes them, with everything that tells them apart:
// whether the run makes the page, its graph, its title, its layout and line count, and how its
// display file is written. The run walks this table; nothing else repeats a page's facts.

#include <cstdint>

#include "common/cell_grid.h"
#include "common/host_statistics.h"
#include "common/run_failure.h"
#include "common/short_string.h"
#include "input/read_config_file.h"
#include "pages/page_graphs.h"
#include "pages/page_pieces.h"

namespace quorveln {

struct BulletinPage {
  /// Whether the run makes this page at all.
  bool (*wanted)(const Configuration& config);
  /// The figures its graph draws, in the order the run draws them.
  PageGraph (*graph)(const HostStatistics& stats, uint16_t new_user_count);
  /// The title under the board's name in the heading box.
  ShortString<50> (*title)(const Configuration& config);
  const PageLayout* layout;
  /// Writes lines 1 to the page's line count to its display file.
  RunFailure (*write)(const Configuration& config, const DisplayLines& lines);
};

inline constexpr int kBulletinPageCount = 2;

/// The totals page, then the period page.
extern const BulletinPage kBulletinPages[kBulletinPageCount];

/// The page's lines in `lines`, from the graph in `grid`.
void ComposeBulletinPage(const BulletinPage& page, DisplayLines& lines, const CellGrid& grid,
                         const ColorSlots& colors, const Configuration& config);

}  // namespace quorveln
