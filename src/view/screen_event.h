#pragma once
// What a caller's screen shows of a display file, as the parser passes it to the renderers:
// rows of coloured cells, the places where the host pauses, and the starts of new screens.

#include <cstdint>
#include <vector>

namespace quorveln {

/// The caller's screen is 80 columns wide; a longer line wraps onto the next row.
inline constexpr int kScreenColumns = 80;

/// A colour attribute as the PC text screen stores it: the background colour (0 to 15) in the
/// high nibble and the foreground colour (0 to 15) in the low one.
using TextAttribute = uint8_t;

/// Light grey on black, the colours before the first colour code.
inline constexpr TextAttribute kDefaultAttribute = 0x07;

inline constexpr int BackgroundOf(TextAttribute attribute) { return attribute >> 4; }
inline constexpr int ForegroundOf(TextAttribute attribute) { return attribute & 0x0F; }

/// One character cell: the CP437 byte shown there and its colours.
struct ScreenCell {
  uint8_t glyph = ' ';
  TextAttribute attribute = kDefaultAttribute;

  bool operator==(const ScreenCell&) const = default;
};

enum class ScreenEventKind : uint8_t {
  kRow,        // one screen row, at most kScreenColumns cells; possibly none
  kPause,      // the host waits for a key here; shown as a marker row of its own
  kNewScreen,  // the screen is cleared; what follows starts at its top
};

struct ScreenEvent {
  ScreenEventKind kind = ScreenEventKind::kRow;
  std::vector<ScreenCell> cells;  // empty unless kind is kRow

  bool operator==(const ScreenEvent&) const = default;
};

}  // namespace quorveln
