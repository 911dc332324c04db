/*
 * Decides, one row at a time, which screen a row belongs to, and restores the starting state
 * between files.
 */
#include "view/render_state.h"

namespace quorveln {

ScreenStep StepScreen(RenderState* state) {
  ScreenStep step = ScreenStep::kSameScreen;
  // Tested first, so a clear before the first row is dropped.
  if (!state->screen_has_rows) {
    step = ScreenStep::kFirstScreen;
  } else if (state->new_screen_pending) {
    step = ScreenStep::kNextScreen;
  }
  state->screen_has_rows = true;
  state->new_screen_pending = false;
  return step;
}

void ResetRenderState(RenderState* state) { *state = RenderState{}; }

}  // namespace quorveln
