/*
 * Runs ReadColorFile on small files written for each test and compares the seven slots, joined
 * into one string in the file's order. The table covers how lines and the end of the text are
 * read. The failure tests replace a single DOS call and leave the others native, so that the run
 * gets exactly as far as the step that is to fail.
 */
#include "input/color_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/dos_services.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// Slots that differ from the defaults, so that a kept slot can be told apart from a defaulted
// one.
ColorSlots EarlierSlots() {
  ColorSlots slots;
  slots.back_color = 'a';
  slots.frame_color = 'b';
  slots.title_color = 'c';
  slots.heading_color = 'd';
  slots.scale_color = 'f';
  slots.bar_color = 'g';
  slots.bar_text_color = 'h';
  // No line of the file sets this code, so it must still be there after a read.
  Assign(slots.line_end_code, "@12@");
  return slots;
}

std::string SlotText(const ColorSlots& s) {
  // The braces make a string of exactly seven characters, so control characters such as a carriage
  // return or Ctrl-Z are kept and compared too.
  return {s.back_color,  s.frame_color, s.title_color,   s.heading_color,
          s.scale_color, s.bar_color,   s.bar_text_color};
}

struct ColorCase {
  const char* name;
  std::string file;
  std::string slots;  // background to bar text, in the file's order
};

// After each first character the rest of the line is skipped, so "01" gives 0. With lone line
// feeds, the skip after "1" runs to the end of the text, which leaves Ctrl-Z for the other six
// slots.
TEST(ReadColorFileTest, SlotsTakeWhatTheReadingRulesGive) {
  const std::string z(1, '\x1A');
  const ColorCase cases[] = {
      {"seven digits", CrLfLines({"1", "C", "7", "9", "3", "4", "E"}), "1C7934E"},
      {"first character only", CrLfLines({"01", "C colour", "7", "9", "3", "4E", "E"}), "0C7934E"},
      {"lines after the seventh ignored", CrLfLines({"1", "2", "3", "4", "5", "6", "7", "8"}),
       "1234567"},
      {"small letters unchanged", CrLfLines({"0", "c", "7", "9", "3", "4", "e"}), "0c7934e"},
      {"fewer lines give Ctrl-Z", CrLfLines({"1", "2", "3"}), "123" + z + z + z + z},
      {"empty file", "", std::string(7, '\x1A')},
      // The empty line returns its CR, and the skip then also passes "3".
      {"empty line", CrLfLines({"1", "", "3", "4", "5", "6", "7", "8"}), "1\r45678"},
      {"lone LF is no line end", "1\n2\n3\n4\n5\n6\n7\n", "1" + std::string(6, '\x1A')},
      {"Ctrl-Z ends the text", CrLfLines({"1", "2"}) + z + CrLfLines({"3", "4"}),
       "12" + z + z + z + z + z},
      {"last line without line end", CrLfLines({"1", "2", "3", "4", "5", "6"}) + "7", "1234567"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteWholeFile(std::string(kColorFileName), c.file);
    ColorSlots slots = EarlierSlots();
    EXPECT_FALSE(ReadColorFile(&slots).failed());
    EXPECT_EQ(SlotText(slots), c.slots);
    EXPECT_EQ(slots.line_end_code.view(), "@12@");
  }
}

TEST(ReadColorFileTest, MissingFileKeepsTheSlotsSilently) {
  ScopedTempDir dir;
  ColorSlots slots = EarlierSlots();
  EXPECT_FALSE(ReadColorFile(&slots).failed());
  EXPECT_EQ(SlotText(slots), SlotText(EarlierSlots()));
  EXPECT_FALSE(FileExists("QUORVELN.ERR"));
}

// Only reading fails, with no bytes delivered. The open before it succeeds, which matters because
// a failed open counts as success and keeps the slots.
DosStatus FailingRead(DosHandle, void*, uint16_t, uint16_t* done) {
  *done = 0;
  return {kDosReadFault};
}

DosStatus FailingClose(DosHandle handle) {
  // The handle is really closed, so that only the returned status is a failure.
  (void)NativeDosCalls().close(handle);
  return {kDosInvalidHandle};
}

TEST(ReadColorFileTest, FailedReadIsReportedInTheLog) {
  ScopedTempDir dir;
  WriteWholeFile(std::string(kColorFileName), CrLfLines({"1", "2", "3", "4", "5", "6", "7"}));
  DosCalls calls = NativeDosCalls();
  calls.read = FailingRead;
  // Installed after the file is written, so that the replaced call is in force just for the read
  // under test.
  ScopedDosCalls installed(calls);
  ColorSlots slots;
  RunFailure failure = ReadColorFile(&slots);
  EXPECT_EQ(failure.kind, FailureKind::kLogged);
  EXPECT_EQ(failure.message(), "Invalid parameters specified in QUORVELN.CLR.");
}

TEST(ReadColorFileTest, FailedCloseIsTheRunTimeError) {
  ScopedTempDir dir;
  WriteWholeFile(std::string(kColorFileName), CrLfLines({"1", "2", "3", "4", "5", "6", "7"}));
  DosCalls calls = NativeDosCalls();
  calls.close = FailingClose;
  ScopedDosCalls installed(calls);
  ColorSlots slots;
  RunFailure failure = ReadColorFile(&slots);
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  // The status of the close is handed on unchanged, since it becomes the exit code.
  EXPECT_EQ(failure.status, kDosInvalidHandle);
  // The run-time error carries the name as the constant spells it, unlike the log message with its
  // capitals.
  EXPECT_EQ(failure.file(), "QuorVeln.CLR");
}

}  // namespace

}  // namespace quorveln
