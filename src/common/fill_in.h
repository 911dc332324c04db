#pragma once
// Report text as data: a line's words written once as a pattern with holes, filled in one call.
// On DOS a line built as a chain of std::string + costs several times the code of the pattern.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorveln {

/// The pattern with each "{}" replaced by the next of `values`, in order; a hole with no value
/// left stays empty, and values beyond the holes are not used. Nothing is cut.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace quorveln
