#include "common/fill_in.h"

namespace quorveln {

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  constexpr std::string_view kHole = "{}";
  std::string filled;
  const std::string_view* value = values.begin();
  for (size_t at = 0;;) {
    size_t hole = pattern.find(kHole, at);
    filled.append(pattern.substr(at, hole - at));
    if (hole == std::string_view::npos) return filled;
    if (value != values.end()) filled.append(*value++);
    at = hole + kHole.size();
  }
}

}  // namespace quorveln
