/*
 * Composes the period page by handing its grid, colours and texts to ComposePage with the
 * five-column layout.
 */
#include "pages/period_page.h"

#include "pages/page_pieces.h"

namespace quorveln {

void ComposePeriodPage(DisplayLines& lines, const CellGrid& grid, const ColorSlots& colors,
                       ShortString<50> name, ShortString<50> title) {
  ComposePage(lines, kPeriodLayout, grid, colors, name, title);
}

}  // namespace quorveln
