#pragma once
// The totals page: the four totals graph columns (calls, users, files, messages) in a frame from
// column 9 to column 71.

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"
#include "pages/page_pieces.h"

namespace quorveln {

inline constexpr PageLayout kTotalsLayout = {
    .frame = {.margin = 8, .inner_width = 61, .graph_columns = 4, .cell_width = 7},
    .heading_lines = 1,
    .headings = {"       Calls         Users         Files          Msgs"},
    .before_side = {"       "},
    .credit_before_name = "  ",
    .credit_before_side = " ",
};

/// Writes lines 1..22 from grid columns 1..4 as the totals graph left them (width 7); line 23 is
/// not touched. Cells are placed as they stand, so an 8-character scale cell (10000000) pushes
/// the rest of the scale line one column to the right.
void ComposeTotalsPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title);

}  // namespace quorveln
