/*
 * Runs argument lists through ParseViewArguments and compares the outcome with a table of expected
 * formats and file lists. Each row is a whole command line, so another case needs only another
 * row. The table does not look at show_help; a second test covers it.
 */
#include "view/parse_view_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorveln {

namespace {

struct ArgumentsCase {
  std::vector<const char*> argv;  // without the program's name
  bool ok;
  ViewFormat format;
  // Compared only when ok is true, as is the format; in failing rows both are fillers.
  std::vector<std::string> files;
};

TEST(ParseViewArgumentsTest, FormatsFilesAndMistakes) {
  // Repeating one format passes, two different ones fail, and after "--" even "--html" is a file
  // name.
  const ArgumentsCase cases[] = {
      {{"a.bbs"}, true, ViewFormat::kAnsi, {"a.bbs"}},
      {{"--plain", "a.bbs", "b.bbs"}, true, ViewFormat::kPlain, {"a.bbs", "b.bbs"}},
      {{"a.bbs", "--html"}, true, ViewFormat::kHtml, {"a.bbs"}},
      {{"--ansi", "--ansi", "a.bbs"}, true, ViewFormat::kAnsi, {"a.bbs"}},
      {{"--plain", "--", "--html", "-"}, true, ViewFormat::kPlain, {"--html", "-"}},
      {{"--plain", "--html", "a.bbs"}, false, ViewFormat::kAnsi, {}},
      {{"--colour", "a.bbs"}, false, ViewFormat::kAnsi, {}},
      {{"--plain"}, false, ViewFormat::kAnsi, {}},
      {{}, false, ViewFormat::kAnsi, {}},
  };
  for (const ArgumentsCase& c : cases) {
    // Parsing starts at argv[1], so slot 0 must be filled; the row without arguments thus becomes
    // argc 1.
    std::vector<const char*> argv = {"quorveln-view"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    std::string joined;
    for (const char* argument : c.argv) joined += std::string(argument) + " ";
    ViewArguments arguments;
    std::string err;
    ASSERT_EQ(ParseViewArguments(static_cast<int>(argv.size()), argv.data(), &arguments, &err),
              c.ok)
        << joined;
    if (!c.ok) {
      EXPECT_FALSE(err.empty()) << joined;
      continue;
    }
    EXPECT_EQ(arguments.format, c.format) << joined;
    EXPECT_EQ(arguments.files, c.files) << joined;
  }
}

TEST(ParseViewArgumentsTest, HelpNeedsNoFile) {
  const char* argv[] = {"quorveln-view", "--help"};
  ViewArguments arguments;
  std::string err;
  ASSERT_TRUE(ParseViewArguments(2, argv, &arguments, &err));
  EXPECT_TRUE(arguments.show_help);
}

}  // namespace

}  // namespace quorveln
