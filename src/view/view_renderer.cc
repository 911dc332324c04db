/*
 * Maps a ViewFormat to one of three constant tables of functions with static storage, so the
 * reference handed out stays valid for the whole program.
 */
#include "view/view_renderer.h"

#include "view/render_ansi.h"
#include "view/render_html.h"
#include "view/render_plain.h"

namespace quorveln {

namespace {

constexpr ViewRenderer kAnsiRenderer = {BeginAnsiOutput, BeginAnsiFile, RenderAnsiEvent,
                                        EndAnsiOutput};
constexpr ViewRenderer kPlainRenderer = {BeginPlainOutput, BeginPlainFile, RenderPlainEvent,
                                         EndPlainOutput};
constexpr ViewRenderer kHtmlRenderer = {BeginHtmlOutput, BeginHtmlFile, RenderHtmlEvent,
                                        EndHtmlOutput};

}  // namespace

const ViewRenderer& RendererFor(ViewFormat format) {
  switch (format) {
    case ViewFormat::kPlain:
      return kPlainRenderer;
    case ViewFormat::kHtml:
      return kHtmlRenderer;
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumerators.
    case ViewFormat::kAnsi:
      break;
  }
  return kAnsiRenderer;
}

}  // namespace quorveln
