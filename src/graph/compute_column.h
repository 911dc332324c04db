#pragma once
// One column of a bar graph in the cell grid. Each column has its own axis: the scale maximum in
// row 1, ten gridlines in rows 2 to 11 labelled 9, 8, ... 0 times the column's label step, and a
// bar rising from row 11 to the gridline of one chosen digit of the value, with the value in its
// top cell.
//
// Cells of rows 2 to 11 are a 4-character colour code followed by exactly w visible characters
// (w = 7 for the totals graph, 5 for the period graph). The scale cell has no colour code and is
// w characters wide, or wider when the scale maximum has more digits than w.

#include <cstdint>
#include <string_view>

#include "common/cell_grid.h"
#include "common/colors.h"

namespace quorveln {

inline constexpr uint8_t kTotalsGraph = 1;
inline constexpr uint8_t kPeriodGraph = 2;

/// The error log's message for a value the graph cannot draw, or empty: kPeriodOutOfRange for a
/// period graph value of 100,000 to 9,999,999, kTotalsOutOfRange for 10,000,000 or more on
/// either graph (log_messages.h). Negative values are in range.
std::string_view ColumnRangeFailure(uint8_t graph_type, int32_t value);

/// Computes one column into grid column `column` (1..5), rewriting all eleven cells of that
/// column and no others. Writes nothing for a value out of range (ColumnRangeFailure, which the
/// run reports before it draws) or a column outside 1..5. Any graph type other than kPeriodGraph
/// is drawn as the totals graph.
void ComputeColumn(CellGrid& grid, const ColorSlots& colors, uint8_t graph_type, int32_t value,
                   uint8_t column);

}  // namespace quorveln
