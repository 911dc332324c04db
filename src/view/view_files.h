#pragma once
// The previewer's work: shows each display file in turn through the chosen renderer, writing
// the output as it goes, so that a file of any size needs only a small, fixed amount of memory.

#include <cstdio>

#include "view/parse_view_arguments.h"

namespace quorveln {

inline constexpr int kExitViewed = 0;
inline constexpr int kExitFileError = 1;

/// Shows `arguments.files` on `out`. A file that cannot be opened or read is reported on
/// `errors` and the others are still shown; the result is then kExitFileError, as it is when
/// writing `out` fails. Otherwise kExitViewed.
int ViewFiles(const ViewArguments& arguments, std::FILE* out, std::FILE* errors);

}  // namespace quorveln
