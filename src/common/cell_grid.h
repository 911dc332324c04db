#pragma once
// The cell grid of one graph and the lines of one display page, shared by both pages of a run.

#include <cstdint>

#include "common/short_string.h"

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

/// What each gridline's label is a multiple of the label step (index 0 unused): row r of a
/// column is labelled t[r - 1] times the column's label step, so 9 in row 2 down to 0 in row 11.
struct AxisMultipliers {
  int16_t t[11] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
};
