#pragma once
// One self-contained HTML page: each screen a black 80-column block of preformatted text in a
// monospace font with the box-drawing glyphs, whose line height lets the box lines of one row
// meet those of the next. Colours are CSS classes "fX" (foreground) and "bX" (background), X the
// colour's hexadecimal digit, defined in the page from the PC palette. A pause is a dimmed
// marker row; the name of each file, when several are shown, a heading above its screens.

#include <string>
#include <string_view>

#include "view/render_state.h"
#include "view/screen_event.h"

namespace quorveln {

void BeginHtmlOutput(std::string_view title, std::string* out);
void BeginHtmlFile(std::string_view name, RenderState* state, std::string* out);
void RenderHtmlEvent(const ScreenEvent& event, RenderState* state, std::string* out);
void EndHtmlOutput(RenderState* state, std::string* out);

/// The CSS classes of `attribute`, as in class="fe b4".
std::string HtmlColorClasses(TextAttribute attribute);

}  // namespace quorveln
