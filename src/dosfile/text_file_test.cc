/*
 * Checks the text file operations by the bytes they read or leave behind and by their status
 * codes. Real files serve where content matters, a FakeDos where a read has to fail on demand, and
 * a small filled disk for the write error. Text and Char expect success from the read they wrap,
 * so the error cases call ReadText directly.
 */
#include "dosfile/text_file.h"

#include <gtest/gtest.h>

#include "testing/fake_dos.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  ScopedTempDir dir;
};

std::string Text(TextFile& file, int max) {
  std::string text;
  // EXPECT rather than ASSERT, because ASSERT macros work only in functions that return void.
  EXPECT_FALSE(ReadText(file, max, &text).failed());
  return text;
}

uint8_t Char(TextFile& file) {
  uint8_t c = 0;
  EXPECT_FALSE(ReadChar(file, &c).failed());
  return c;
}

TEST_F(TextFileTest, LinesEndAtCarriageReturnsAndTheTextAtCtrlZ) {
  // The escape \x1A ends before "z" only because "z" is not a hex digit; a letter from a to f
  // there would become part of it.
  WriteWholeFile("T.TXT", "ab\ncd\r\n\nx\ry\x1Az\r\n");
  TextFile file;
  AssignText(file, "T.TXT");
  ASSERT_FALSE(OpenTextForReading(file).failed());
  EXPECT_EQ(Text(file, 255), "ab\ncd");  // a lone line feed is ordinary
  EXPECT_FALSE(SkipLine(file).failed());
  EXPECT_EQ(Char(file), '\n');  // only one line feed belongs to the line end
  EXPECT_EQ(Text(file, 255), "x");
  EXPECT_EQ(Char(file), '\r');
  EXPECT_EQ(Text(file, 255), "y");
  EXPECT_EQ(Char(file), 26);
  EXPECT_EQ(Char(file), 26);  // does not move past the end mark
  EXPECT_FALSE(SkipLine(file).failed());
  EXPECT_EQ(Text(file, 255), "");
  EXPECT_FALSE(CloseText(file).failed());
}

TEST_F(TextFileTest, FailedReadIsADiskReadError) {
  FakeDos dos;
  dos.files["T.TXT"] = "line\r\n";
  FailCall(dos, DosCall::kRead, 1, kDosReadFault);
  ScopedFakeDos installed(dos);
  TextFile file;
  AssignText(file, "T.TXT");
  ASSERT_FALSE(OpenTextForReading(file).failed());
  std::string text;
  // The fake's kDosReadFault must not come through: FillBuffer turns any failed read into
  // kDosDiskRead.
  EXPECT_EQ(ReadText(file, 255, &text).code, kDosDiskRead);
  // The next read finds the data again, because a failure changes nothing else.
  EXPECT_EQ(Text(file, 255), "line");
  EXPECT_FALSE(CloseText(file).failed());
}

TEST_F(TextFileTest, MisuseGivesItsStatus) {
  TextFile file;
  AssignText(file, "T.TXT");
  std::string text;
  EXPECT_EQ(ReadText(file, 5, &text).code, kDosNotOpenForInput);
  EXPECT_EQ(WriteText(file, "x").code, kDosNotOpenForOutput);
  EXPECT_EQ(CloseText(file).code, kDosNotOpen);
  TextFile missing;
  AssignText(missing, "MISSING.TXT");
  // Unlike the statuses above, which come from the mode check alone, this one is DOS's own code
  // passed on unchanged.
  EXPECT_EQ(OpenTextForReading(missing).code, kDosFileNotFound);
}

TEST_F(TextFileTest, AppendCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  struct Case {
    std::string before;
    std::string after;
  };
  // 201 bytes with the mark at offset 0, so the last 128 begin at offset 73 and hold only "a".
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
    ASSERT_FALSE(OpenTextForAppending(file).failed());
    EXPECT_FALSE(WriteText(file, "new").failed());
    EXPECT_FALSE(CloseText(file).failed());
    EXPECT_EQ(ReadWholeFile("A.TXT"), c.after);
  }
}

TEST_F(TextFileTest, FullDiskIsADiskWriteError) {
  ScopedSmallDisk disk(4096);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  ASSERT_TRUE(FillDisk(disk.path, "filler", 0));
  TextFile file;
  AssignText(file, disk.path + "/FULL.TXT");
  // Creating the empty file has to succeed even on the full disk, so that the one-byte write is
  // what fails.
  ASSERT_FALSE(CreateText(file).failed());
  EXPECT_EQ(WriteText(file, "x").code, kDosDiskWrite);
  EXPECT_FALSE(CloseText(file).failed());
}

}  // namespace

}  // namespace quorveln
