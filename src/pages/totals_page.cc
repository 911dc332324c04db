#include "pages/totals_page.h"

#include "pages/page_pieces.h"

namespace quorveln {

namespace {

// Columns 9 to 71: eight spaces, then four graph columns of width 7.
constexpr PageLayout kTotalsLayout = {
    .frame = {.margin = 8, .inner_width = 61, .graph_columns = 4, .cell_width = 7},
    .heading_lines = 1,
    .headings = {"       Calls         Users         Files          Msgs"},
    .before_side = {"       "},
    .credit_before_name = "  ",
    .credit_before_side = " ",
};

}  // namespace

void ComposeTotalsPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  ComposePage(lines, kTotalsLayout, grid, colors, name, title);
}

}  // namespace quorveln
