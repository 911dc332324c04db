/*
 * Writes events as bare UTF-8 lines, with one newline for each row, pause or marker.
 * RenderPlainEvent depends on BeginPlainFile having reset the state, so that the first row of a
 * second file brings no new-screen marker.
 */
#include "view/render_plain.h"

#include "common/cp437_unicode.h"

namespace quorveln {

void BeginPlainOutput(std::string_view, std::string*) {}

void BeginPlainFile(std::string_view name, RenderState* state, std::string* out) {
  ResetRenderState(state);
  if (name.empty()) return;
  out->append("==> ").append(name).append(" <==\n");
}

void RenderPlainEvent(const ScreenEvent& event, RenderState* state, std::string* out) {
  if (event.kind == ScreenEventKind::kNewScreen) {
    // Only noted here; StepScreen acts on it at the next row or pause.
    state->new_screen_pending = true;
    return;
  }
  if (StepScreen(state) == ScreenStep::kNextScreen) out->append(kNewScreenMarker).push_back('\n');
  if (event.kind == ScreenEventKind::kPause) {
    out->append(kPauseMarker);
  } else {
    for (const ScreenCell& cell : event.cells) out->append(Cp437ToUtf8(cell.glyph));
  }
  out->push_back('\n');
}

void EndPlainOutput(RenderState*, std::string*) {}

}  // namespace quorveln
