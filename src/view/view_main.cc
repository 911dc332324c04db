// The previewer: shows display files the way a caller's screen shows them, without dialing in.

#include <cstdio>
#include <string>

#include "view/parse_view_arguments.h"
#include "view/view_files.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  ViewArguments arguments;
  std::string err;
  if (!ParseViewArguments(argc, argv, &arguments, &err)) {
    std::fprintf(stderr, "quorveln-view: %s\n%s", err.c_str(), kViewUsage.data());
    return kExitUsage;
  }
  if (arguments.show_help) {
    std::fputs(kViewUsage.data(), stdout);
    return 0;
  }
  return ViewFiles(arguments, stdout, stderr);
}
