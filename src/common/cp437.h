#pragma once
// The code page 437 bytes of the box-drawing characters that the pages and the console use, and
// the control characters that the text-file rules give a meaning.

#include <cstdint>

namespace quorveln {

inline constexpr char kBoxTopLeft = '\xD5';       // ╒
inline constexpr char kBoxDoubleLine = '\xCD';    // ═
inline constexpr char kBoxTopRight = '\xB8';      // ╕
inline constexpr char kBoxSide = '\xB3';          // │
inline constexpr char kBoxSideOnDouble = '\xCF';  // ╧
inline constexpr char kBoxLeftJoin = '\xC6';      // ╞
inline constexpr char kBoxRightJoin = '\xB5';     // ╡
inline constexpr char kBoxBottomLeft = '\xD4';    // ╘
inline constexpr char kBoxBottomRight = '\xBE';   // ╛
inline constexpr char kBoxSingleLine = '\xC4';    // ─

inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kCtrlZ = 26;

}  // namespace quorveln
