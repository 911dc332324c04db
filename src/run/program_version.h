#pragma once
// The program's version, as --version shows it and the package is numbered (CMakeLists.txt
// reads it from here).

#include <string_view>

inline constexpr std::string_view kProgramVersion = "1.20";
