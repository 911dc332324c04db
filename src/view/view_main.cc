// The previewer: shows display files as a caller's screen would show them, without dialing in.

#include <cstdio>
#include <string>

#include "view/parse_view_arguments.h"
#include "view/view_files.h"

namespace quorveln {

namespace {

constexpr int kExitUsage = 2;

}  // namespace

}  // namespace quorveln

int main(int argc, char** argv) {
  quorveln::ViewArguments arguments;
  std::string err;
  if (!quorveln::ParseViewArguments(argc, argv, &arguments, &err)) {
    std::fprintf(stderr, "quorveln-view: %s\n%s", err.c_str(), quorveln::kViewUsage.data());
    return quorveln::kExitUsage;
  }
  if (arguments.show_help) {
    std::fputs(quorveln::kViewUsage.data(), stdout);
    return 0;
  }
  return quorveln::ViewFiles(arguments, stdout, stderr);
}
