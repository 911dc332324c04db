#include "pages/write_display_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/clock.h"
#include "testing/dos_faults.h"
#include "testing/test_files.h"

namespace {

DisplayLines NumberedLines() {
  DisplayLines lines;
  for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], "line " + std::to_string(i));
  return lines;
}

std::string LinesText(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class WriteDisplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override { FixClock({2025, 1, 4, 6}, {9, 5, 3}); }
  void TearDown() override { UnfixClock(); }

  std::string LogMessage() {
    std::string log = ReadWholeFile("QUORVELN.ERR");
    size_t start = log.find("\r\n");
    if (start == std::string::npos) return "(no entry) " + log;
    start += 2;
    return log.substr(start, log.find("\r\n", start) - start);
  }

  ScopedTempDir dir;
  DisplayLines lines = NumberedLines();
  ShortString<80> path1 = MakeShortString<80>("STATS.BBS");
  ShortString<80> path2 = MakeShortString<80>("PERIOD.BBS");
};

TEST_F(WriteDisplayFileTest, RewritesOrAppendsByTheStoredPaths) {
  WriteWholeFile("STATS.BBS", std::string(500, 'x'));
  WriteDisplayFile1(path1, lines);
  EXPECT_EQ(ReadWholeFile("STATS.BBS"), LinesText(1, 22));
  WriteDisplayFile2(path1, path2, lines);
  EXPECT_EQ(ReadWholeFile("PERIOD.BBS"), LinesText(1, 23));
  WriteDisplayFile2(path1, path1, lines);
  EXPECT_EQ(ReadWholeFile("STATS.BBS"), LinesText(1, 22) + LinesText(1, 23));
}

TEST_F(WriteDisplayFileTest, FailuresGiveTheirMessages) {
  struct Case {
    const char* what;
    DosFault fault;
    bool second_file;
    bool same_path;
    const char* message;
  };
  const Case cases[] = {
      {"create of file 1",
       {DosCall::kCreate, 1, false, 5},
       false,
       false,
       "     * Can't create display file specified in configuration file."},
      {"the first full block of file 1",
       {DosCall::kWrite, 1, false, 29},
       false,
       false,
       "     * Could not create display file."},
      {"a short write of file 1",
       {DosCall::kWrite, 1, false, 0, true},
       false,
       false,
       "     * Could not create display file."},
      // The append creates a file it cannot open, so only a failing create fails it.
      {"append open and create",
       {DosCall::kCreate, 1, false, 5},
       true,
       true,
       "     * Can't append display file specified in configuration file."},
      {"a line of file 2",
       {DosCall::kWrite, 1, false, 29},
       true,
       false,
       "     * Error writing Temp Stats."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("QUORVELN.ERR");
    WriteWholeFile("STATS.BBS", LinesText(1, 22));
    if (c.same_path) std::remove("STATS.BBS");
    EXPECT_EXIT(
        {
          DosFaults faults;
          faults.planned.push_back(c.fault);
          InstallFaultyDos(faults, NativeDosCalls());
          if (c.second_file) {
            WriteDisplayFile2(path1, c.same_path ? path1 : path2, lines);
          } else {
            WriteDisplayFile1(path1, lines);
          }
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(LogMessage(), c.message);
  }
}

TEST_F(WriteDisplayFileTest, FailedFinalWriteAtCloseIsTheRunTimeError) {
  // The 189 bytes of 22 short lines are one full block and a rest written at the close.
  EXPECT_EXIT(
      {
        DosFaults faults;
        FailCall(faults, DosCall::kWrite, 2, 29);
        InstallFaultyDos(faults, NativeDosCalls());
        WriteDisplayFile1(path1, lines);
      },
      ::testing::ExitedWithCode(101), "disk write error");
  EXPECT_EQ(ReadWholeFile("STATS.BBS"), LinesText(1, 22).substr(0, 128));
}

TEST_F(WriteDisplayFileTest, FullDiskIsAFailureNotASuccess) {
  if (FullDiskName().empty()) GTEST_SKIP() << "no device here on which every write is short";
  ShortString<80> full = MakeShortString<80>(FullDiskName());
  // Stored upper-cased; the path lookup finds the device whatever the case.
  EXPECT_EXIT(WriteDisplayFile1(full, lines), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LogMessage(), "     * Could not create display file.");
}

TEST_F(WriteDisplayFileTest, MissingDirectoryForFileTwoIsTheRunTimeError) {
  ShortString<80> missing = MakeShortString<80>("NOWHERE/PERIOD.BBS");
  EXPECT_EXIT(WriteDisplayFile2(path1, missing, lines), ::testing::ExitedWithCode(3),
              "NOWHERE/PERIOD.BBS");
  EXPECT_FALSE(FileExists("QUORVELN.ERR"));
}

}  // namespace
