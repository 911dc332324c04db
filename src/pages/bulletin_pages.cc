/*
 * Ties each page to its condition, graph, title, layout and writer in one table. Small adapters
 * give both pages' functions the same signatures, so a caller can treat the rows alike.
 * ComposeBulletinPage takes the layout and title from the given row and the board name from the
 * configuration.
 */
#include "pages/bulletin_pages.h"

#include "pages/period_page.h"
#include "pages/totals_page.h"
#include "pages/write_display_file.h"

namespace quorveln {

namespace {

bool AlwaysWanted(const Configuration&) { return true; }

// The new-user count plays no part in this graph.
PageGraph DrawsTotals(const HostStatistics& stats, uint16_t) { return TotalsGraph(stats); }

ShortString<50> TotalsTitle(const Configuration&) {
  return MakeShortString<50>("System Statistics"sv);
}

// The period name as written, not upper-cased, cut with its suffix to the title's capacity.
ShortString<50> PeriodTitle(const Configuration& config) {
  // The longest period name, 15 characters, makes 26 with the 11-character suffix, which fits in
  // 50.
  return MakeShortString<50>(Concat({config.period_name.view(), " statistics"sv}));
}

RunFailure WriteTotals(const Configuration& config, const DisplayLines& lines) {
  return WriteDisplayFile1(config.display_path1, lines);
}

RunFailure WritePeriod(const Configuration& config, const DisplayLines& lines) {
  return WriteDisplayFile2(config.display_path1, config.display_path2, lines);
}

}  // namespace

const BulletinPage kBulletinPages[kBulletinPageCount] = {
    {AlwaysWanted, DrawsTotals, TotalsTitle, &kTotalsLayout, WriteTotals},
    {WantsPeriodPage, PeriodGraph, PeriodTitle, &kPeriodLayout, WritePeriod},
};

void ComposeBulletinPage(const BulletinPage& page, DisplayLines& lines, const CellGrid& grid,
                         const ColorSlots& colors, const Configuration& config) {
  ComposePage(lines, *page.layout, grid, colors, config.bbs_name, page.title(config));
}

}  // namespace quorveln
