#pragma once
// The display files: each line's CP437 bytes followed by CR LF, nothing before the first line
// and nothing after the last, written in place through the shared text-file driver so that
// callers on other nodes can go on reading them.

#include "common/cell_grid.h"
#include "common/run_failure.h"
#include "common/short_string.h"

namespace quorveln {

inline constexpr int kTotalsPageLines = 22;
inline constexpr int kPeriodPageLines = 23;

/// Creates or rewrites display file 1 with lines 1 to 22. A failed create or line write is a
/// logged failure; a failed close, the run-time error.
RunFailure WriteDisplayFile1(const ShortString<80>& display_path1, const DisplayLines& lines);

/// Writes lines 1 to 23: appended to display file 1 when the two stored paths are the same
/// text, else to a file of its own, created or rewritten. A failed append open or line write
/// is a logged failure; a failed rewrite open or close, the run-time error.
RunFailure WriteDisplayFile2(const ShortString<80>& display_path1,
                             const ShortString<80>& display_path2, const DisplayLines& lines);

}  // namespace quorveln
