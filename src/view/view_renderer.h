#pragma once
// The three ways the previewer shows display files, behind one table of functions so that the
// file loop does not care which one it drives. Every function appends to `out`; none fails.

#include <cstdint>
#include <string>
#include <string_view>

#include "view/render_state.h"
#include "view/screen_event.h"

namespace quorveln {

enum class ViewFormat : uint8_t {
  kAnsi,   // UTF-8 with ANSI colour escapes, for a terminal
  kPlain,  // UTF-8 text alone
  kHtml,   // one self-contained HTML page
};

struct ViewRenderer {
  /// Before the first file; `title` names what is shown.
  void (*begin_output)(std::string_view title, std::string* out);
  /// Before each file. `name` is shown above the file unless it is empty.
  void (*begin_file)(std::string_view name, RenderState* state, std::string* out);
  void (*render_event)(const ScreenEvent& event, RenderState* state, std::string* out);
  /// After the last file.
  void (*end_output)(RenderState* state, std::string* out);
};

const ViewRenderer& RendererFor(ViewFormat format);

}  // namespace quorveln
