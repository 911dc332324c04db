#pragma once
// The cell grid of one graph and the lines of one display page, shared by both pages of a run.

#include <cstdint>

#include "common/short_string.h"

namespace quorveln {

inline constexpr int kGridRows = 11;
inline constexpr int kGridColumns = 5;
inline constexpr int kDisplayLineCount = 23;

/// Rows 1 to 11 and columns 1 to 5, counted from 1 (index 0 is unused).
struct CellGrid {
  ShortString<11> cell[kGridRows + 1][kGridColumns + 1];
};

/// Lines 1 to 23, counted from 1 (index 0 is unused).
struct DisplayLines {
  ShortString<255> line[kDisplayLineCount + 1];
};

}  // namespace quorveln
