#pragma once
// The part of the command line and of --help that differs between the systems.

#include <span>
#include <string_view>

#include "run/command_line.h"

namespace quorveln {

/// The flags and dashes this system's command lines hold.
CommandLineDialect SystemCommandLine();

/// The help's lines about the environment variables only this system's program reads; none on
/// DOS, whose paths are DOS's own.
std::span<const std::string_view> SystemHelpLines();

}  // namespace quorveln
