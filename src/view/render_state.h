#pragma once
// What every renderer keeps between events: whether the current screen has shown anything, and
// whether the screen was cleared since. A clear screen shows only once something follows it, so
// the "@CLS@" that opens every page yields no empty screen, neither at the start nor after a page
// that ended with its pause.

#include <cstdint>
#include <string_view>

namespace quorveln {

/// Shown where the host waits for a key.
inline constexpr std::string_view kPauseMarker = "[pause]";
/// Shown in text output between two screens, 80 columns wide.
inline constexpr std::string_view kNewScreenMarker =
    "-------------------------------- [new screen] ----------------------------------";

struct RenderState {
  bool screen_has_rows = false;
  bool new_screen_pending = false;
};

enum class ScreenStep : uint8_t {
  kSameScreen,   // the row goes on the screen shown last
  kFirstScreen,  // the first row of the file
  kNextScreen,   // the first row after a clear screen
};

/// Called before each row or pause marker is shown; says which screen it goes on.
ScreenStep StepScreen(RenderState* state);

/// Called when a new file begins: nothing of it is shown yet.
void ResetRenderState(RenderState* state);

}  // namespace quorveln
