#pragma once
// The program's identity, kept in one place for every text that names it: the version shown by
// --version and used to number the package (CMakeLists.txt and .ci/package read it from here),
// the title shown by the console's banner and both display pages, and the year and maker in the
// copyright lines.

#include <string_view>

namespace quorveln {

inline constexpr std::string_view kProgramVersion = "1.20";
inline constexpr std::string_view kProductTitle = "Quorvelian v1.20";
inline constexpr std::string_view kCopyrightYear = "2026";
inline constexpr std::string_view kMakerName = "Harrow Lane Software";

static_assert(kProductTitle.ends_with(kProgramVersion), "the title carries the version");

}  // namespace quorveln
