/*
 * Gives --help an empty span, so it has no lines to add.
 */
#include "run/system_help.h"

namespace quorveln {

std::span<const std::string_view> SystemHelpLines() { return {}; }

}  // namespace quorveln
