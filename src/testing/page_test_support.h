#pragma once
// Helpers shared by the page composer tests: graph columns filled as the graph engine leaves
// them, the bytes of a composed page, and the golden files to compare them with.

#include <span>
#include <string>

#include "common/cell_grid.h"
#include "common/colors.h"
#include "testing/test_files.h"

namespace quorveln {

inline constexpr int kNoBar = 12;

/// One column as the graph engine leaves it: rows from 2 down to the top bar row are gridlines
/// labelled (11 - row) x step, the top bar row holds the value, and the rows below it are plain
/// bar cells.
struct ColumnLayout {
  std::string scale;
  int label_step;
  int top_bar_row;  // kNoBar: gridlines all the way down
  std::string value;
};

/// Right-aligns `text` in `width` columns; a longer text stays whole.
inline std::string PadToWidth(const std::string& text, int width) {
  int missing = width - static_cast<int>(text.size());
  return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') + text : text;
}

/// Fills grid column `column` with cells of `width` visible characters.
inline void FillColumn(CellGrid& grid, const ColorSlots& colors, int width, int column,
                       const ColumnLayout& layout) {
  std::string gridline_code = ColorCode(colors.back_color, '8');
  std::string bar_code = ColorCode(colors.bar_color, colors.bar_text_color);
  Assign(grid.cell[1][column], PadToWidth(layout.scale, width));
  for (int row = 2; row <= 11; ++row) {
    std::string cell;
    if (row < layout.top_bar_row) {
      std::string label = std::to_string((11 - row) * layout.label_step);
      int rule = width - static_cast<int>(label.size());
      cell = gridline_code + std::string(static_cast<size_t>(rule), '\xC4') + label;
    } else if (row == layout.top_bar_row) {
      cell = bar_code + PadToWidth(layout.value, width);
    } else {
      cell = bar_code + std::string(static_cast<size_t>(width), ' ');
    }
    Assign(grid.cell[row][column], cell);
  }
}

/// Fills grid columns 1, 2, ... from `layouts`, one layout per column.
inline void FillColumns(CellGrid& grid, const ColorSlots& colors, int width,
                        std::span<const ColumnLayout> layouts) {
  for (size_t i = 0; i < layouts.size(); ++i) {
    FillColumn(grid, colors, width, static_cast<int>(i) + 1, layouts[i]);
  }
}

/// Returns lines 1 to `count`, each followed by CR LF, as they appear in the display file.
inline std::string PageBytes(const DisplayLines& lines, int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes.append(lines.line[i].view());
    bytes += "\r\n";
  }
  return bytes;
}

inline std::string ReadGoldenFile(const std::string& file) {
  return ReadWholeFile(std::string(QUORVELN_TESTDATA) + "/" + file);
}

}  // namespace quorveln
