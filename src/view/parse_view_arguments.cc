/*
 * Sorts the command line into display files, one output format and a help request. It writes to
 * `arguments` as it goes and stops at the first bad argument with a message in `err`, so after a
 * false return `arguments` may be partly filled.
 */
#include "view/parse_view_arguments.h"

namespace quorveln {

namespace {

bool FormatOption(std::string_view argument, ViewFormat* format) {
  if (argument == "--ansi") {
    *format = ViewFormat::kAnsi;
  } else if (argument == "--plain") {
    *format = ViewFormat::kPlain;
  } else if (argument == "--html") {
    *format = ViewFormat::kHtml;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseViewArguments(int argc, const char* const* argv, ViewArguments* arguments,
                        std::string* err) {
  bool format_given = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    ViewFormat format;
    // A lone "-", an empty argument and everything after "--" count as files.
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      arguments->files.emplace_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      arguments->show_help = true;
    } else if (FormatOption(argument, &format)) {
      // Repeating one format is accepted; "--ansi --html" fails.
      if (format_given && format != arguments->format) {
        *err = "choose one of --plain, --ansi and --html";
        return false;
      }
      arguments->format = format;
      format_given = true;
    } else {
      *err = "unknown option " + std::string(argument);
      return false;
    }
  }
  // A request for help needs no file.
  if (arguments->files.empty() && !arguments->show_help) {
    *err = "no display file given";
    return false;
  }
  return true;
}

}  // namespace quorveln
