/*
 * Checks the text file operations by writing raw bytes to a file, driving the operations over it
 * and comparing what comes back. The pending status is shared by all files rather than kept in a
 * TextFile, so the order of calls matters: IoResult returns the status and clears it, and until
 * then later operations do nothing.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/io_status.h"
#include "testing/test_files.h"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // A status left pending would make the next test's operations do nothing, so it is cleared here.
  void TearDown() override { IoResult(); }
  ScopedTempDir dir;
};

TEST_F(TextFileTest, LinesEndAtCarriageReturnsAndTheTextAtCtrlZ) {
  WriteWholeFile("T.TXT", "ab\ncd\r\n\nx\ry\x1Az\r\n");
  TextFile file;
  AssignText(file, "T.TXT");
  OpenTextForReading(file);
  EXPECT_EQ(ReadText(file, 255), "ab\ncd");  // a lone line feed is ordinary
  SkipLine(file);
  EXPECT_EQ(ReadChar(file), '\n');  // only one line feed belongs to the line end
  EXPECT_EQ(ReadText(file, 255), "x");
  EXPECT_EQ(ReadChar(file), '\r');
  EXPECT_EQ(ReadText(file, 255), "y");
  EXPECT_TRUE(AtEndText(file));
  EXPECT_EQ(ReadChar(file), 26);
  EXPECT_EQ(ReadChar(file), 26);  // does not move past the end mark
  SkipLine(file);
  EXPECT_EQ(ReadText(file, 255), "");
  EXPECT_EQ(IoResult(), 0);
  CloseText(file);
  EXPECT_EQ(IoResult(), 0);
}

TEST_F(TextFileTest, PendingStatusMakesEveryOperationDoNothing) {
  WriteWholeFile("T.TXT", "line\r\n");
  TextFile file;
  AssignText(file, "T.TXT");
  OpenTextForReading(file);
  TextFile missing;
  AssignText(missing, "MISSING.TXT");
  OpenTextForReading(missing);
  EXPECT_TRUE(IoPending());
  EXPECT_EQ(ReadText(file, 255), "");
  EXPECT_EQ(ReadChar(file), 26);
  EXPECT_FALSE(AtEndText(file));
  EXPECT_EQ(IoResult(), kStatusFileNotFound);  // reading the status resets it
  EXPECT_EQ(IoResult(), 0);
  // The line is still there in full, so the calls made while the status was pending did not move
  // the position.
  EXPECT_EQ(ReadText(file, 255), "line");
  CloseText(file);
}

TEST_F(TextFileTest, MisuseGivesItsStatus) {
  TextFile file;
  AssignText(file, "T.TXT");
  ReadText(file, 5);
  EXPECT_EQ(IoResult(), kStatusNotOpenForInput);
  WriteText(file, "x");
  EXPECT_EQ(IoResult(), kStatusNotOpenForOutput);
  CloseText(file);
  EXPECT_EQ(IoResult(), kStatusNotOpen);
}

TEST_F(TextFileTest, AppendCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  struct Case {
    std::string before;
    std::string after;
  };
  // The mark is byte 0 of 201 and the last 128 bytes start at offset 73, so the append does not
  // see it.
  const std::string early_mark = "\x1A" + std::string(200, 'a');
  const Case cases[] = {
      {"", "new"},
      {"old\r\n", "old\r\nnew"},
      {"old\x1A\x1A", "oldnew"},
      {"old\x1Astale", "oldnew"},
      {early_mark, early_mark + "new"},  // a mark outside the last 128 bytes is data
  };
  for (const Case& c : cases) {
    WriteWholeFile("A.TXT", c.before);
    TextFile file;
    AssignText(file, "A.TXT");
    OpenTextForAppending(file);
    WriteText(file, "new");
    CloseText(file);
    EXPECT_EQ(IoResult(), 0);
    EXPECT_EQ(ReadWholeFile("A.TXT"), c.after);
  }
}

TEST_F(TextFileTest, FullDiskIsADiskWriteError) {
  TextFile file;
  // On Linux this device opens normally and refuses writes for want of space, so the create
  // succeeds and the write fails.
  AssignText(file, "/dev/full");
  CreateText(file);
  ASSERT_EQ(IoResult(), 0);
  WriteText(file, "x");
  EXPECT_EQ(IoResult(), kStatusDiskWrite);
  CloseText(file);
}

}  // namespace
