#pragma once
// The period page: the five period graph columns (calls, messages, uploads, downloads and the new
// users of the month) in a frame from column 7 to column 73.

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"
#include "pages/page_pieces.h"

namespace quorveln {

// The fifth column's heading is too wide for its column and takes two lines; the others are on
// the second line.
inline constexpr PageLayout kPeriodLayout = {
    .frame = {.margin = 6, .inner_width = 65, .graph_columns = 5, .cell_width = 5},
    .heading_lines = 2,
    .headings = {"                                                    New users",
                 "      Calls        Msgs        U/Ls        D/Ls     this month"},
    .before_side = {"    ", "   "},
    .credit_before_name = "   ",
    .credit_before_side = "    ",
};

/// Writes lines 1..23 from grid columns 1..5 as the period graph left them (width 5), every
/// line whole, so nothing of an earlier page is left.
void ComposePeriodPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title);

}  // namespace quorveln
