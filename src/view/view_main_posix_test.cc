// Runs the built previewer as a sysop would, on files in a temporary directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace quorveln {

namespace {

struct ViewRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quorveln-view with `arguments` (shell words) in the current directory.
ViewRun RunView(const std::string& arguments) {
  std::string command = std::string("'") + QUORVELN_VIEW_BINARY + "' " + arguments +
                        " >view.out 2>view.err; echo $? >view.rc";
  ViewRun run;
  if (std::system(command.c_str()) != 0) return run;
  run.exit_code = std::stoi(ReadWholeFile("view.rc"));
  run.out = ReadWholeFile("view.out");
  run.err = ReadWholeFile("view.err");
  return run;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Returns the characters of a UTF-8 line, one string each.
std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> characters;
  for (char c : line) {
    bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (continuation && !characters.empty()) {
      characters.back().push_back(c);
    } else {
      characters.emplace_back(1, c);
    }
  }
  return characters;
}

TEST(ViewMainTest, WrongArgumentsGiveTheUsage) {
  ScopedTempDir dir;
  WriteWholeFile("a.bbs", "A\r\n");
  for (const char* arguments : {"", "--bogus a.bbs", "--plain --html a.bbs", "--plain", "-x"}) {
    ViewRun run = RunView(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_NE(run.err.find("usage: quorveln-view [--plain|--ansi|--html] FILE..."),
              std::string::npos)
        << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
  ViewRun help = RunView("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: quorveln-view", 0), 0u);
}

TEST(ViewMainTest, FilesThatCannotBeReadAreReportedAndTheOthersShown) {
  ScopedTempDir dir;
  WriteWholeFile("a.bbs", "A\r\n");
  WriteWholeFile("b.bbs", "@0C@B");
  std::filesystem::create_directory("folder.bbs");
  ViewRun run = RunView("--plain a.bbs missing.bbs folder.bbs -- b.bbs");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "==> a.bbs <==\nA\n==> folder.bbs <==\n==> b.bbs <==\nB\n");
  EXPECT_NE(run.err.find("quorveln-view: missing.bbs: No such file or directory\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("quorveln-view: folder.bbs: Is a directory\n"), std::string::npos)
      << run.err;

  ViewRun alone = RunView("--ansi missing.bbs");
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.out, "");
}

TEST(ViewMainTest, HugeAndBinaryInputStreamsThroughInScreenRows) {
  ScopedTempDir dir;
  // One line of a million columns, longer than any read; it wraps into rows of exactly 80.
  WriteWholeFile("long.bbs", std::string(1000000, 'x'));
  ViewRun long_run = RunView("--plain long.bbs");
  EXPECT_EQ(long_run.exit_code, 0);
  EXPECT_EQ(long_run.out.size(), 1000000u + 12500u);
  EXPECT_EQ(SplitLines(long_run.out), std::vector<std::string>(12500, std::string(80, 'x')));

  // Half a megabyte of every byte value in a scrambled order.
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 512 * 1024; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(seed >> 23));
  }
  WriteWholeFile("noise.bin", noise);
  for (const char* format : {"--plain", "--ansi", "--html"}) {
    ViewRun run = RunView(std::string(format) + " noise.bin");
    EXPECT_EQ(run.exit_code, 0) << format;
    EXPECT_EQ(run.err, "") << format;
    if (std::string(format) != "--plain") continue;
    for (const std::string& line : SplitLines(run.out)) {
      ASSERT_LE(Characters(line).size(), 80u) << line;
    }
  }
}

// The totals page of the reference board must look on screen as its picture shows it. The
// picture shows the 42 columns of the credit text as dots, so that line is checked up to the
// product name and from the frame's last space onwards.
TEST(ViewMainTest, TotalsPageLooksLikeItsPicture) {
  ScopedTempDir dir;
  ViewRun run = RunView(std::string("--plain '") + QUORVELN_TESTDATA + "/totals_the_board.bbs'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> got = SplitLines(run.out);
  std::vector<std::string> want =
      SplitLines(ReadWholeFile(QUORVELN_TESTDATA "/view/totals_the_board_plain.txt"));
  ASSERT_EQ(got.size(), want.size()) << run.out;
  constexpr size_t kCreditRow = 19;  // the 20th row
  for (size_t i = 0; i < want.size(); ++i) {
    if (i == kCreditRow) continue;
    EXPECT_EQ(got[i], want[i]) << "row " << i + 1;
  }
  std::vector<std::string> credit = Characters(got[kCreditRow]);
  std::vector<std::string> picture = Characters(want[kCreditRow]);
  ASSERT_EQ(credit.size(), 71u) << got[kCreditRow];
  ASSERT_EQ(picture.size(), 71u);
  EXPECT_EQ(std::vector<std::string>(credit.begin(), credit.begin() + 27),
            std::vector<std::string>(picture.begin(), picture.begin() + 27));
  EXPECT_EQ(credit[69], " ");
  EXPECT_EQ(credit[70], "│");
  for (size_t column = 27; column < 69; ++column) {
    EXPECT_NE(credit[column], "│") << "column " << column + 1;
  }
}

}  // namespace

}  // namespace quorveln
