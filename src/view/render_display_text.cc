/*
 * Drives one renderer through begin_output, begin_file, each parsed event and end_output, with one
 * RenderState passed to all but the first.
 */
#include "view/render_display_text.h"

#include "view/parse_display_text.h"

namespace quorveln {

std::string RenderDisplayText(ViewFormat format, std::string_view title, std::string_view bytes) {
  const ViewRenderer& renderer = RendererFor(format);
  RenderState state;
  std::string out;
  renderer.begin_output(title, &out);
  // The empty name leaves out the file heading.
  renderer.begin_file("", &state, &out);
  for (const ScreenEvent& event : ParseDisplayText(bytes)) {
    renderer.render_event(event, &state, &out);
  }
  renderer.end_output(&state, &out);
  return out;
}

}  // namespace quorveln
