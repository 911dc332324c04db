#pragma once
// The check's report laid out for a DOS text screen of 80 columns and 25 rows, where a longer
// line wraps by itself and the first lines scroll away.

#include <cstddef>
#include <string>
#include <vector>

namespace quorveln {

/// The widest line on an 80-column screen that does not wrap by itself.
inline constexpr size_t kScreenReportWidth = 79;
/// The rows the verdict and the warnings may take: a 25-row screen less the prompt, the empty
/// line before it and the line that says where the details are.
inline constexpr size_t kScreenSummaryRows = 22;

/// Returns `lines` (the verdict last) for the screen, with the summary, the verdict and every
/// line that starts with "warning:", in at most `summary_rows` rows: warnings that do not fit are
/// counted in a line of their own. For a file, whose first screen is read first, the summary
/// (the verdict first) comes before a line that says the details follow, and then every line.
/// With `on_screen`, where the first lines scroll away, every line but the verdict comes first,
/// then "summary:" and the summary, the verdict last. No line is wider than `width`: a quoted path
/// too long for a line is cut in the middle, the cut shown as "...", and a long line wraps at a
/// space, its following lines indented two more than its own.
std::vector<std::string> FitReportToScreen(const std::vector<std::string>& lines, size_t width,
                                           size_t summary_rows, bool on_screen);

}  // namespace quorveln
