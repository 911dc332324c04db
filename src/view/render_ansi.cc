/*
 * Turns screen events into UTF-8 rows with colour escapes. BeginAnsiFile resets the shared
 * RenderState, then RenderAnsiEvent asks StepScreen before each row or pause whether a new-screen
 * marker is due; a clear by itself only sets a flag.
 */
#include "view/render_ansi.h"

#include "common/cp437_unicode.h"
#include "common/pc_palette.h"

namespace quorveln {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";

void AppendMarkerRow(std::string_view marker, std::string* out) {
  out->append(kDim).append(marker).append(kReset).push_back('\n');
}

void AppendCellRow(const std::vector<ScreenCell>& cells, std::string* out) {
  // -1 matches no attribute, so the first cell always writes its colours; after that an escape
  // appears only where the colours change.
  int shown_attribute = -1;
  for (const ScreenCell& cell : cells) {
    if (cell.attribute != shown_attribute) {
      out->append(AnsiColorEscape(cell.attribute));
      shown_attribute = cell.attribute;
    }
    out->append(Cp437ToUtf8(cell.glyph));
  }
  // A row without cells has set no colour and is a bare newline.
  if (!cells.empty()) out->append(kReset);
  out->push_back('\n');
}

}  // namespace

// 0x4E splits into foreground 14 and background 4, which gives "ESC[93;41m".
std::string AnsiColorEscape(TextAttribute attribute) {
  return "\x1b[" + std::to_string(AnsiForegroundParameter(ForegroundOf(attribute))) + ";" +
         std::to_string(AnsiBackgroundParameter(BackgroundOf(attribute))) + "m";
}

void BeginAnsiOutput(std::string_view, std::string*) {}

void BeginAnsiFile(std::string_view name, RenderState* state, std::string* out) {
  ResetRenderState(state);
  if (name.empty()) return;
  out->append(kBold).append("==> ").append(name).append(" <==").append(kReset).push_back('\n');
}

void RenderAnsiEvent(const ScreenEvent& event, RenderState* state, std::string* out) {
  if (event.kind == ScreenEventKind::kNewScreen) {
    state->new_screen_pending = true;
    return;
  }
  if (StepScreen(state) == ScreenStep::kNextScreen) AppendMarkerRow(kNewScreenMarker, out);
  if (event.kind == ScreenEventKind::kPause) {
    AppendMarkerRow(kPauseMarker, out);
  } else {
    AppendCellRow(event.cells, out);
  }
}

void EndAnsiOutput(RenderState*, std::string*) {}

}  // namespace quorveln
