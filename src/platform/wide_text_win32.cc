/*
 * Converts names one unit at a time, passing values below 0x80 through and using Cp437ToUnicode
 * for the rest. The way back searches that same function, so the two directions cannot disagree.
 */
#include "platform/wide_text_win32.h"

#include <cstdint>

#include "common/cp437_unicode.h"

namespace quorveln {

namespace {

constexpr char32_t kFirstUpperHalf = 0x80;

}  // namespace

std::wstring WideFromCp437(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  for (char c : cp437) {
    uint8_t byte = static_cast<uint8_t>(c);
    // Every glyph of the upper half is in the basic plane, so each takes one UTF-16 unit.
    char32_t code = byte < kFirstUpperHalf ? byte : Cp437ToUnicode(byte);
    wide.push_back(static_cast<wchar_t>(code));
  }
  return wide;
}

std::string Cp437FromWide(std::wstring_view wide) {
  std::string cp437;
  cp437.reserve(wide.size());
  for (wchar_t unit : wide) {
    char32_t code = static_cast<char32_t>(unit);
    if (code < kFirstUpperHalf) {
      cp437.push_back(static_cast<char>(code));
      continue;
    }
    char byte = '?';
    for (unsigned candidate = kFirstUpperHalf; candidate <= 0xFF; ++candidate) {
      if (Cp437ToUnicode(static_cast<uint8_t>(candidate)) == code) {
        byte = static_cast<char>(candidate);
        break;
      }
    }
    cp437.push_back(byte);
  }
  return cp437;
}

}  // namespace quorveln
