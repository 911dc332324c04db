#pragma once
// Who the program is, in the one place every text that names it takes it from: the version as
// --version shows it and the package is numbered (CMakeLists.txt and .ci/package read it from
// here), the title that the console's banner and both display pages show, the year and the
// maker of the copyright lines.

#include <string_view>

namespace quorveln {

inline constexpr std::string_view kProgramVersion = "1.20";
inline constexpr std::string_view kProductTitle = "Quorvelian v1.20";
inline constexpr std::string_view kCopyrightYear = "2026";
inline constexpr std::string_view kMakerName = "Harrow Lane Software";

static_assert(kProductTitle.ends_with(kProgramVersion), "the title carries the version");

}  // namespace quorveln
