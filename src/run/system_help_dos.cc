/*
 * Picks the DOS command-line dialect and adds no lines to the help.
 */
#include "run/system_help.h"

namespace quorveln {

CommandLineDialect SystemCommandLine() { return kDosCommandLine; }

std::span<const std::string_view> SystemHelpLines() { return {}; }

}  // namespace quorveln
