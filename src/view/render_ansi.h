#pragma once
// Terminal output: the glyphs as UTF-8 with ANSI escapes for the 16 PC colours (bright colours
// as SGR 90 to 97 and 100 to 107). Each row ends with a reset, so that no background colour runs
// on past the text, and the pause and new-screen markers of the plain output appear dimmed.

#include <string>
#include <string_view>

#include "view/render_state.h"
#include "view/screen_event.h"

namespace quorveln {

void BeginAnsiOutput(std::string_view title, std::string* out);
void BeginAnsiFile(std::string_view name, RenderState* state, std::string* out);
void RenderAnsiEvent(const ScreenEvent& event, RenderState* state, std::string* out);
void EndAnsiOutput(RenderState* state, std::string* out);

/// The escape that selects `attribute`'s colours, "ESC [ foreground ; background m".
std::string AnsiColorEscape(TextAttribute attribute);

}  // namespace quorveln
