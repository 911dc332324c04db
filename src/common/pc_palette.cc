#include "common/pc_palette.h"

namespace quorveln {

namespace {

constexpr std::string_view kHtmlColors[kPcColorCount] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// The ANSI number of each of the eight base colours: the PC's blue and red bits swap places.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string_view PcColorHtml(int color) { return kHtmlColors[color]; }

int AnsiForegroundParameter(int color) { return (color >= 8 ? 90 : 30) + kAnsiOrder[color & 7]; }

int AnsiBackgroundParameter(int color) { return (color >= 8 ? 100 : 40) + kAnsiOrder[color & 7]; }

}  // namespace quorveln
