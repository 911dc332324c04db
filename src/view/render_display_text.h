#pragma once
// One display file held in memory, parsed and rendered whole: the previewer's output for that
// file alone, the HTML page included.

#include <string>
#include <string_view>

#include "view/view_renderer.h"

namespace quorveln {

/// `title` names the file in the output where the format has a place for it (the HTML title).
std::string RenderDisplayText(ViewFormat format, std::string_view title, std::string_view bytes);

}  // namespace quorveln
