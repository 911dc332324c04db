#pragma once
// Code page 437 as the PC's text screen shows it, in Unicode. Every byte is a glyph: the control
// bytes 0x01 to 0x1F show their screen glyphs (☺ ☻ ♥ ... ▼) and 0x7F shows ⌂, since the screen
// draws them rather than acting on them; 0x00 shows as a blank and maps to a space.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorveln {

/// The code point of the glyph the screen shows for `byte`.
char32_t Cp437ToUnicode(uint8_t byte);
/// The same glyph as UTF-8, one to three bytes; the view lives as long as the program.
std::string_view Cp437ToUtf8(uint8_t byte);
/// A whole code page 437 text as UTF-8, byte by byte.
std::string Cp437TextToUtf8(std::string_view cp437);

}  // namespace quorveln
