#include "graph/compute_column.h"

#include <string>

#include "common/cp437.h"
#include "common/decimal_text.h"
#include "common/log_messages.h"
#include "common/short_string.h"

namespace quorveln {

namespace {

constexpr int kScaleRow = 1;
constexpr int kTopGridRow = 2;
constexpr int kBottomRow = 11;

// What tells the two graphs apart: the cells' visible width and the largest value drawn, with
// the failure for a larger one.
struct GraphKind {
  int width;
  int32_t largest;
  std::string_view out_of_range;
};

constexpr GraphKind kTotalsKind = {7, 9999999, kTotalsOutOfRange.before};
constexpr GraphKind kPeriodKind = {5, 99999, kPeriodOutOfRange.before};

// Any type but the period graph's is drawn as the totals graph.
const GraphKind& FindGraphKind(uint8_t graph_type) {
  return graph_type == kPeriodGraph ? kPeriodKind : kTotalsKind;
}

// What the value's magnitude band determines: the axis, and the digit the bar is drawn to.
struct Band {
  uint32_t scale_maximum = 0;
  int16_t label_step = 0;
  char bar_digit = 0;
};

// Returns the next multiple of `unit` above the value.
uint32_t NextMultiple(int32_t value, int32_t unit) {
  return static_cast<uint32_t>((value / unit + 1) * unit);
}

// `text` is the value's decimal text. Values below 10, including negative ones, use its first
// character, so the "-" of a negative value draws no bar. Four- and five-digit values share the
// unit 1000, and the top band keeps its label step at 1000 so that 9 steps still fit in a 16-bit
// label.
Band FindBand(int32_t value, std::string_view text) {
  if (value >= 100000) {
    return {NextMultiple(value, 100000), 1000, text.size() == 6 ? text[1] : text[2]};
  }
  if (value >= 1000) {
    return {NextMultiple(value, 1000), 100, text.size() == 4 ? text[1] : text[2]};
  }
  if (value >= 100) return {NextMultiple(value, 100), 10, text[1]};
  if (value >= 10) return {NextMultiple(value, 10), 1, text[1]};
  return {10, 1, text[0]};
}

// The cells are built in place, cut at their capacity as an assignment would cut them.
void ComposeGridlineCell(ShortString<11>& cell, const ColorSlots& colors, int16_t label,
                         int width) {
  char chars[kMostDecimalChars];
  std::string_view label_text = DecimalDigits(label, chars);
  cell.length = 0;
  AddColorCode(cell, colors.back_color, kGridlineColor);
  AppendRun(cell, width - static_cast<int>(label_text.size()), kBoxSingleLine);
  Append(cell, label_text);
}

// Returns the row of the bar's top cell, or 0 for no bar. With a "0" digit, a value other than 0
// is still shown as a one-row bar, so that a value is never drawn as if it were zero.
int BarTopRow(char bar_digit, int32_t value) {
  if (bar_digit >= '1' && bar_digit <= '9') return kBottomRow - (bar_digit - '0');
  if (bar_digit == '0' && value != 0) return kBottomRow;
  return 0;
}

void DrawBar(CellGrid& grid, const ColorSlots& colors, int top_row, std::string_view value_text,
             int width, uint8_t column) {
  if (top_row == 0) return;
  int fill = width - static_cast<int>(value_text.size());
  for (int row = top_row; row <= kBottomRow; ++row) {
    ShortString<11>& cell = grid.cell[row][column];
    cell.length = 0;
    AddColorCode(cell, colors.bar_color, colors.bar_text_color);
    if (row == top_row) {
      AppendRun(cell, fill, ' ');
      Append(cell, value_text);
    } else {
      // The cells below the top are the code and spaces alone.
      AppendRun(cell, width, ' ');
    }
  }
}

}  // namespace

std::string_view ColumnRangeFailure(uint8_t graph_type, int32_t value) {
  // Past the totals graph's limit, either graph reports that limit.
  if (value > kTotalsKind.largest) return kTotalsKind.out_of_range;
  const GraphKind& kind = FindGraphKind(graph_type);
  return value > kind.largest ? kind.out_of_range : std::string_view{};
}

void ComputeColumn(CellGrid& grid, const ColorSlots& colors, uint8_t graph_type, int32_t value,
                   uint8_t column) {
  if (!ColumnRangeFailure(graph_type, value).empty()) return;
  if (column < 1 || column > kGridColumns) return;

  const int width = FindGraphKind(graph_type).width;
  // The value's text is limited to 8 characters. Only a negative value can be longer, and only
  // its first character, the "-", is used.
  char chars[kMostDecimalChars];
  ShortString<8> value_text = MakeShortString<8>(DecimalDigits(value, chars));
  Band band = FindBand(value, value_text.view());

  std::string_view scale_text = DecimalDigits(band.scale_maximum, chars);
  ShortString<11>& scale = grid.cell[kScaleRow][column];
  scale.length = 0;
  AppendRun(scale, width - static_cast<int>(scale_text.size()), ' ');
  Append(scale, scale_text);
  for (int row = kTopGridRow; row <= kBottomRow; ++row) {
    // Row 2 is labelled 9 label steps, each row below it one step less, and row 11 is 0. The
    // label is computed in 16 bits, as it is shown.
    auto label = static_cast<int16_t>((kBottomRow - row) * band.label_step);
    ComposeGridlineCell(grid.cell[row][column], colors, label, width);
  }
  DrawBar(grid, colors, BarTopRow(band.bar_digit, value), value_text.view(), width, column);
}

}  // namespace quorveln
