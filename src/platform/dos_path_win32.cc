// On Windows a DOS path is already a native one: drive letters, both separators and names that
// match whatever the case of their letters are the file system's own, and Windows tells a
// missing file (2) from a missing directory (3) itself. Only DOS's rule for spaces at the end of
// a name is ours to keep: Windows drops them from the last name alone.

#include <string_view>

#include "platform/dos_path.h"

#include "platform/dos_error.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  std::string_view path(dos_path);
  if (path.empty()) return kDosFileNotFound;
  native->clear();
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    std::string_view part = path.substr(start, i - start);
    size_t kept = part.find_last_not_of(' ');
    bool last = i == path.size();
    // A name of spaces alone is no name at all.
    if (!part.empty() && kept == std::string_view::npos) {
      return last ? kDosFileNotFound : kDosPathNotFound;
    }
    native->append(part.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
    if (!last) native->push_back(path[i]);
    start = i + 1;
  }
  return 0;
}
