#pragma once
// The previewer's command line: at most one format option, then the display files, shown in
// the order given. "--" ends the options, so that a file whose name begins with "-" can be shown.

#include <string>
#include <string_view>
#include <vector>

#include "view/view_renderer.h"

namespace quorveln {

inline constexpr std::string_view kViewUsage =
    "usage: quorveln-view [--plain|--ansi|--html] FILE...\n"
    "Shows display files as a caller's screen shows them: with terminal colours (--ansi, the\n"
    "default), as plain UTF-8 text (--plain), or as one HTML page (--html).\n";

struct ViewArguments {
  ViewFormat format = ViewFormat::kAnsi;
  std::vector<std::string> files;
  bool show_help = false;
};

/// Reads argv[1] to argv[argc - 1]. False with `err` set for an unknown option, two different
/// format options, or no file; "--help" alone needs no file.
bool ParseViewArguments(int argc, const char* const* argv, ViewArguments* arguments,
                        std::string* err);

}  // namespace quorveln
