/*
 * Builds the HTML page as text: BeginHtmlOutput writes the head and styles, BeginHtmlFile an
 * optional heading, RenderHtmlEvent the rows, and EndHtmlOutput the closing tags, in that order.
 * The shared screen_has_rows flag doubles as the record that a pre element is open, so it decides
 * whether one must be closed. StepScreen sets it when the first row or pause of a file arrives,
 * and only a reset clears it.
 */
#include "view/render_html.h"

#include "common/cp437_unicode.h"
#include "common/pc_palette.h"

namespace quorveln {

namespace {

// 16 px type on 18 px rows: the box-drawing glyphs of the fonts named here extend a little past
// 18 px, so their vertical strokes overlap slightly instead of leaving a gap between the rows.
constexpr std::string_view kPageStyle =
    "body { margin: 0; padding: 8px; background: #303030; color: #AAAAAA;"
    " font-family: sans-serif; }\n"
    "h2 { margin: 8px 0; font-size: 16px; color: #FFFFFF; }\n"
    "pre.screen { margin: 0 0 16px 0; padding: 0; width: 80ch; min-height: calc(25 * 18px);"
    " overflow: hidden; background: #000000; color: #AAAAAA;"
    " font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Noto Sans Mono\","
    " \"Courier New\", monospace;"
    " font-size: 16px; line-height: 18px; font-variant-ligatures: none; white-space: pre; }\n"
    ".pause { color: #808080; font-style: italic; }\n";

constexpr char kHexDigits[] = "0123456789abcdef";

// Titles, file names and glyphs all pass through here, since each may hold a character that HTML
// reads as markup.
void AppendEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '<':
        out->append("&lt;");
        break;
      case '>':
        out->append("&gt;");
        break;
      case '&':
        out->append("&amp;");
        break;
      case '"':
        out->append("&quot;");
        break;
      default:
        out->push_back(c);
    }
  }
}

// Writes one rule for each foreground and then each background, from ".f0" and ".b0" upwards.
// kHexDigits has 16 digits, so kPcColorCount must not exceed 16.
void AppendPaletteStyle(std::string* out) {
  for (int color = 0; color < kPcColorCount; ++color) {
    out->append(".f").push_back(kHexDigits[color]);
    out->append(" { color: ").append(PcColorHtml(color)).append("; }\n");
  }
  for (int color = 0; color < kPcColorCount; ++color) {
    out->append(".b").push_back(kHexDigits[color]);
    out->append(" { background-color: ").append(PcColorHtml(color)).append("; }\n");
  }
}

void CloseScreen(std::string* out) { out->append("</pre>\n"); }

// A browser drops the newline right after the start tag, so adding one keeps an empty first
// row.
void OpenScreen(std::string* out) { out->append("<pre class=\"screen\">\n"); }

void AppendCellRow(const std::vector<ScreenCell>& cells, std::string* out) {
  // Neighbouring cells with equal attributes share one span: seven cells of 0x4E become a single
  // "fe b4" span. The inner loop takes at least the cell at run_start, so the outer loop always
  // advances.
  size_t run_start = 0;
  while (run_start < cells.size()) {
    TextAttribute attribute = cells[run_start].attribute;
    out->append("<span class=\"").append(HtmlColorClasses(attribute)).append("\">");
    size_t i = run_start;
    for (; i < cells.size() && cells[i].attribute == attribute; ++i) {
      AppendEscaped(Cp437ToUtf8(cells[i].glyph), out);
    }
    out->append("</span>");
    run_start = i;
  }
  // The newline stands outside the spans, and an empty row is the newline alone.
  out->push_back('\n');
}

}  // namespace

// 0x4E gives "fe b4": the low nibble is the foreground.
std::string HtmlColorClasses(TextAttribute attribute) {
  std::string classes = "f";
  classes.push_back(kHexDigits[ForegroundOf(attribute)]);
  classes.append(" b");
  classes.push_back(kHexDigits[BackgroundOf(attribute)]);
  return classes;
}

void BeginHtmlOutput(std::string_view title, std::string* out) {
  out->append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
  AppendEscaped(title, out);
  out->append("</title>\n<style>\n").append(kPageStyle);
  AppendPaletteStyle(out);
  out->append("</style>\n</head>\n<body>\n");
}

void BeginHtmlFile(std::string_view name, RenderState* state, std::string* out) {
  // Must come before the reset, which clears the flag that tells of the previous file's open
  // screen.
  if (state->screen_has_rows) CloseScreen(out);
  ResetRenderState(state);
  if (name.empty()) return;
  out->append("<h2>");
  AppendEscaped(name, out);
  out->append("</h2>\n");
}

void RenderHtmlEvent(const ScreenEvent& event, RenderState* state, std::string* out) {
  if (event.kind == ScreenEventKind::kNewScreen) {
    // No tag is written yet: a clear with no row or pause after it leaves the page unchanged.
    state->new_screen_pending = true;
    return;
  }
  ScreenStep step = StepScreen(state);
  // A next screen closes one block and opens another; the first screen of a file only opens one.
  if (step == ScreenStep::kNextScreen) CloseScreen(out);
  if (step != ScreenStep::kSameScreen) OpenScreen(out);
  if (event.kind == ScreenEventKind::kPause) {
    out->append("<span class=\"pause\">").append(kPauseMarker).append("</span>\n");
  } else {
    AppendCellRow(event.cells, out);
  }
}

void EndHtmlOutput(RenderState* state, std::string* out) {
  // False when the last file begun showed no row or pause, so that no stray end tag is written.
  if (state->screen_has_rows) CloseScreen(out);
  out->append("</body>\n</html>\n");
}

}  // namespace quorveln
