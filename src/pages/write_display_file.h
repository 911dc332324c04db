#pragma once
// The display files: each line's CP437 bytes followed by CR LF, with nothing before the first
// line or after the last. They are written in place through the shared text file, so that
// callers on other nodes can keep reading them.

#include "common/cell_grid.h"
#include "common/run_failure.h"
#include "common/short_string.h"
#include "pages/period_page.h"
#include "pages/totals_page.h"

namespace quorveln {

inline constexpr int kTotalsPageLines = PageLineCount(kTotalsLayout);
inline constexpr int kPeriodPageLines = PageLineCount(kPeriodLayout);
static_assert(kTotalsPageLines == 22 && kPeriodPageLines == 23);

/// Creates or rewrites display file 1 with lines 1 to 22. A failed create or line write is a
/// logged failure; a failed close, the run-time error.
RunFailure WriteDisplayFile1(const ShortString<80>& display_path1, const DisplayLines& lines);

/// Writes lines 1 to 23: appended to display file 1 if the two stored paths are the same text,
/// otherwise to a separate file, created or rewritten. A failed append open or line write is a
/// logged failure; a failed rewrite open or close is the run-time error.
RunFailure WriteDisplayFile2(const ShortString<80>& display_path1,
                             const ShortString<80>& display_path2, const DisplayLines& lines);

}  // namespace quorveln
