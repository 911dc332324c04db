#pragma once
// The check's report laid out for a DOS text screen of 80 columns and 25 rows, where a longer
// line wraps by itself and the first lines scroll away.

#include <cstddef>
#include <string>
#include <vector>

namespace quorveln {

/// The widest line on an 80-column screen that does not wrap by itself.
inline constexpr size_t kScreenReportWidth = 79;

/// Returns `lines` (the verdict last) for the screen: first the verdict and the warnings, then a
/// line that says the details follow, then every line. No line is wider than `width`: a quoted
/// path too long for a line is cut in the middle, the cut shown as "...", and a long line wraps
/// at a space, its following lines indented two more than its own.
std::vector<std::string> FitReportToScreen(const std::vector<std::string>& lines, size_t width);

}  // namespace quorveln
