#pragma once
// Plain text: the glyphs as UTF-8 and nothing else, no escape sequence and no form feed. A
// cleared screen shows as kNewScreenMarker between the screens, a pause as kPauseMarker on a row
// of its own, and the name of each file, when several are shown, as "==> name <==".

#include <string>
#include <string_view>

#include "view/render_state.h"
#include "view/screen_event.h"

namespace quorveln {

void BeginPlainOutput(std::string_view title, std::string* out);
void BeginPlainFile(std::string_view name, RenderState* state, std::string* out);
void RenderPlainEvent(const ScreenEvent& event, RenderState* state, std::string* out);
void EndPlainOutput(RenderState* state, std::string* out);

}  // namespace quorveln
