#pragma once
// The product name and the credit text on the credit line of both display pages. The line shows
// the product name in yellow (colour digit E, whatever the slots say), then the credit text, which
// fills exactly 42 screen columns so that the page frame closes: a notice in the same yellow, then
// the maker's name with each capital letter in light red (fixed digit C) and the letters after it
// in light blue (fixed digit 9). Only the background digit follows the colour slots.

#include <string>
#include <string_view>

namespace quorveln {

inline constexpr int kCreditTextColumns = 42;

/// The credit text with its colour codes, every code on `back_color`. Its notice has no code of
/// its own: it stays in the yellow that the product name before it was drawn in.
std::string ComposeCreditText(char back_color);

}  // namespace quorveln
