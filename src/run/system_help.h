#pragma once
// The part of --help that differs between the systems: what only one system's program reads.

#include <span>
#include <string_view>

namespace quorveln {

/// The help's lines about the environment variables only this system's program reads; none on
/// DOS, whose paths are DOS's own.
std::span<const std::string_view> SystemHelpLines();

}  // namespace quorveln
