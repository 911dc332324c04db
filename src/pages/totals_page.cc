/*
 * Composes the totals page through ComposePage, with the four-column layout and its single line of
 * headings.
 */
#include "pages/totals_page.h"

#include "pages/page_pieces.h"

namespace quorveln {

void ComposeTotalsPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  ComposePage(lines, kTotalsLayout, grid, colors, name, title);
}

}  // namespace quorveln
