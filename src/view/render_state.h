#pragma once
// What every renderer keeps between events: whether the current screen has shown anything, and
// whether the screen has been cleared since. A clear only starts a new screen once something
// follows it, so the "@CLS@" that opens every page produces no empty screen, either at the start
// or after a page that ended with its pause.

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
  kSameScreen,   // the row goes on the last screen shown
  kFirstScreen,  // the first row of the file
  kNextScreen,   // the first row after a clear screen
};

/// Called before each row or pause marker is shown; returns which screen it goes on.
ScreenStep StepScreen(RenderState* state);

/// Called when a new file begins, before any of it is shown.
void ResetRenderState(RenderState* state);

}  // namespace quorveln
