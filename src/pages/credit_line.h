#pragma once
// The credit text that follows the product name on the credit line of both display pages: a
// notice, then the maker's name with its capitals in one colour and the other letters in another.
// It fills exactly 42 screen columns so that the page frame closes. Its colours are fixed
// (colors.h); only the background follows the colour slots.

#include <string>
#include <string_view>

#include "common/short_string.h"

namespace quorveln {

inline constexpr int kCreditTextColumns = 42;

/// The credit text with its colour codes, every code on `back_color`. Its notice has no code of
/// its own: it stays in the yellow that the product name before it was drawn in.
std::string ComposeCreditText(char back_color);
/// Adds the credit text to `text`, as far as there is room.
void AddCreditText(TextLine& text, char back_color);

}  // namespace quorveln
