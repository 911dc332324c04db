#pragma once
// The framed banner at the top of the local console: the program's title and our credit line,
// each centred in a box on rows 1 to 4.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quorveln {

/// Leaves the cursor at column 1 of row 5 and the normal attributes in force.
void ShowBanner(Console& console, uint8_t background, uint8_t frame_color, uint8_t text_color,
                std::string_view title, std::string_view year);
/// Our credit line of exactly 40 characters, carrying the four-character year.
std::string BannerCreditLine(std::string_view year);

}  // namespace quorveln
