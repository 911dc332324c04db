/*
 * Checks both display file writers byte for byte on real files, then makes their creates and
 * writes fail. The failures come from planned faults laid over the native DOS calls, a full small
 * disk or a missing directory, and each must end as a logged message or as a run-time error with
 * its code and file name. The faults are in force only within inner scopes, so files are set up
 * and read back outside them.
 */
#include "pages/write_display_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/dos_faults.h"
#include "testing/test_files.h"

namespace quorveln {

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
  ScopedTempDir dir;
  DisplayLines lines = NumberedLines();
  ShortString<80> path1 = MakeShortString<80>("STATS.BBS");
  ShortString<80> path2 = MakeShortString<80>("PERIOD.BBS");
};

TEST_F(WriteDisplayFileTest, RewritesOrAppendsByTheStoredPaths) {
  // Longer than the 189 bytes written next, so old text would show at the end if the create did
  // not truncate the file.
  WriteWholeFile("STATS.BBS", std::string(500, 'x'));
  EXPECT_FALSE(WriteDisplayFile1(path1, lines).failed());
  EXPECT_EQ(ReadWholeFile("STATS.BBS"), LinesText(1, 22));
  EXPECT_FALSE(WriteDisplayFile2(path1, path2, lines).failed());
  EXPECT_EQ(ReadWholeFile("PERIOD.BBS"), LinesText(1, 23));
  // The same path twice selects the append, so the 22 lines stay in front of the 23 new ones.
  EXPECT_FALSE(WriteDisplayFile2(path1, path1, lines).failed());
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
       "Can't create display file specified in configuration file."},
      {"the first full block of file 1",
       {DosCall::kWrite, 1, false, 29},
       false,
       false,
       "Could not create display file."},
      {"a short write of file 1",
       {DosCall::kWrite, 1, false, 0, true},
       false,
       false,
       "Could not create display file."},
      // The append creates a file it cannot open, so only a failed create makes it fail.
      {"append open and create",
       {DosCall::kCreate, 1, false, 5},
       true,
       true,
       "Can't append display file specified in configuration file."},
      {"a line of file 2",
       {DosCall::kWrite, 1, false, 29},
       true,
       false,
       "Error writing Temp Stats."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile("STATS.BBS", LinesText(1, 22));
    // A file that exists would open for appending without a create, and the planned fault would
    // never fire.
    if (c.same_path) std::remove("STATS.BBS");
    DosFaults faults;
    faults.planned.push_back(c.fault);
    RunFailure failure;
    {
      ScopedFaultyDos installed(faults, NativeDosCalls());
      failure = c.second_file ? WriteDisplayFile2(path1, c.same_path ? path1 : path2, lines)
                              : WriteDisplayFile1(path1, lines);
    }
    EXPECT_EQ(failure.kind, FailureKind::kLogged);
    EXPECT_EQ(failure.message(), c.message);
  }
}

TEST_F(WriteDisplayFileTest, FailedFinalWriteAtCloseIsTheRunTimeError) {
  // The 189 bytes of 22 short lines make one full block, and the rest is written at the
  // close.
  DosFaults faults;
  // The second write carries the last 61 bytes, and its planned code 29 must come back as 101, the
  // disk write status.
  FailCall(faults, DosCall::kWrite, 2, 29);
  RunFailure failure;
  {
    ScopedFaultyDos installed(faults, NativeDosCalls());
    failure = WriteDisplayFile1(path1, lines);
  }
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  EXPECT_EQ(failure.status, kDosDiskWrite);
  EXPECT_EQ(failure.file(), "STATS.BBS");
  EXPECT_EQ(ReadWholeFile("STATS.BBS"), LinesText(1, 22).substr(0, 128));
}

TEST_F(WriteDisplayFileTest, FullDiskIsAFailureNotASuccess) {
  ScopedSmallDisk disk(4096);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  ASSERT_TRUE(FillDisk(disk.path, "filler", 0));
  RunFailure failure = WriteDisplayFile1(MakeShortString<80>(disk.path + "/STATS.BBS"), lines);
  EXPECT_EQ(failure.kind, FailureKind::kLogged);
  // This is the message of a failed line write, not of a failed create: the full disk still
  // accepts the new file.
  EXPECT_EQ(failure.message(), "Could not create display file.");
}

TEST_F(WriteDisplayFileTest, MissingDirectoryForFileTwoIsTheRunTimeError) {
  ShortString<80> missing = MakeShortString<80>("NOWHERE/PERIOD.BBS");
  // The paths differ, so file 2 is created, and a failure there keeps its DOS code instead of
  // becoming a logged message.
  RunFailure failure = WriteDisplayFile2(path1, missing, lines);
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  EXPECT_EQ(failure.status, kDosPathNotFound);
  EXPECT_EQ(failure.file(), "NOWHERE/PERIOD.BBS");
}

}  // namespace

}  // namespace quorveln
