#pragma once
// The period page: the heading block, then a frame from column 7 to column 73 holding the five
// period graph columns (calls, messages, uploads, downloads and the new users of the month),
// each with its scale box, the bar area with gridlines between the columns, the base line, the
// credit line, the frame's bottom and the host's pause code.

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"

namespace quorveln {

/// Writes lines 1..23 from grid columns 1..5 as the period graph left them (width 5), every
/// line whole, so nothing of an earlier page is left.
void ComposePeriodPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title);

}  // namespace quorveln
