/*
 * Tests the shared text file mostly against FakeDos, which holds the files, logs each DOS call and
 * can be told to fail one; the last test uses real files. Statuses go through Note into one global
 * that keeps the first failure until TakeFailure reads and clears it, so a check covers all
 * operations since the previous check. Tables of cases drive the parameterized tests for opening,
 * misuse, appending, reading and writing, and single tests cover sequences that do not fit a
 * table.
 */
#include "dosfile/shared_text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "testing/fake_dos.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

using Lines = std::vector<std::string>;
using Opener = DosStatus (*)(SharedTextFile&);

// GoogleTest builds the test name from the label, so labels must be unique within a suite and made
// of letters, digits and underscores.
template <typename Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& param_info) {
  return param_info.param.label;
}

// The first failure among the operations since a check last looked, as the checks see it.
uint16_t g_first_failure = 0;

// Later failures are dropped until TakeFailure clears the first: after codes 29 and 6, the next
// check sees 29.
void Note(DosStatus status) {
  if (g_first_failure == 0) g_first_failure = status.code;
}

// Reading the code also clears it, so a second call directly after the first returns 0.
uint16_t TakeFailure() {
  uint16_t code = g_first_failure;
  g_first_failure = 0;
  return code;
}

// Looks without clearing, so that a loop can stop on a failure and the test can still take its
// code afterwards.
bool Failed() { return g_first_failure != 0; }

std::string Line(SharedTextFile& file, int max) {
  std::string line;
  Note(ReadLine(file, max, &line));
  return line;
}

// AtEnd sets its result to false before it reads, so the call in which a read fails returns false
// here; the next call returns true, because the data then counts as ended.
bool Ended(SharedTextFile& file) {
  bool at_end = false;
  Note(AtEnd(file, &at_end));
  return at_end;
}

std::string Filled(size_t size, char fill = 'a') { return std::string(size, fill); }

// The index must lie inside the string; the length stays the same, which the block arithmetic of
// the append cases depends on.
std::string WithByteAt(std::string bytes, size_t at, char c) {
  bytes[at] = c;
  return bytes;
}

// Returns `count` lines of 14 characters, 16 bytes each with the line end: 8 lines per block.
std::string SixteenByteLines(int count) {
  // Five characters of "line ", nine equal letters and CR LF make 16 bytes; the letter changes
  // from line to line and repeats after 26 lines.
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += "line " + std::string(9, static_cast<char>('a' + i % 26)) + "\r\n";
  return bytes;
}

// Reads line by line and stops at the first failure; never loops for ever.
Lines ReadToEnd(SharedTextFile& file, int max) {
  Lines lines;
  for (int round = 0; round < 10000; ++round) {
    // Ended runs first because it may be the call that hits the failing read, in which case it
    // returns false and only Failed stops the loop.
    if (Ended(file) || Failed()) break;
    lines.push_back(Line(file, max));
    if (Failed()) break;
  }
  return lines;
}

// Writes as the display-file writer does, stopping at the first line whose status is a failure.
void WriteUntilFailure(SharedTextFile& file, const Lines& lines) {
  for (const std::string& line : lines) {
    Note(WriteLine(file, line));
    if (Failed()) return;
  }
}

// Gives each test its own FakeDos, with helpers that carry a file through assign, open, transfer
// and close and expect no failure on the way.
class SharedTextFileTest : public ::testing::Test {
 protected:
  // The failure is a global that outlives a test, so it is cleared before and after; otherwise a
  // code left by one test would be reported in the next.
  void SetUp() override { TakeFailure(); }
  void TearDown() override { TakeFailure(); }

  Lines ReadFile(const std::string& name, int max) {
    SharedTextFile file;
    AssignShared(file, name);
    Note(OpenSharedForReading(file));
    EXPECT_EQ(TakeFailure(), 0);
    Lines lines = ReadToEnd(file, max);
    Note(CloseShared(file));
    // Covers the reading as well as the close, since ReadToEnd leaves its failure in the global.
    EXPECT_EQ(TakeFailure(), 0);
    return lines;
  }

  // The opener decides whether the lines replace the file's text or follow it.
  void WriteFile(const std::string& name, Opener open, const Lines& lines) {
    SharedTextFile file;
    AssignShared(file, name);
    Note(open(file));
    EXPECT_EQ(TakeFailure(), 0);
    WriteUntilFailure(file, lines);
    Note(CloseShared(file));
    EXPECT_EQ(TakeFailure(), 0);
  }

  FakeDos dos;
  // Must stay declared after dos: members are constructed in order and destroyed in reverse, so
  // the fake exists for as long as this object refers to it.
  ScopedFakeDos installed{dos};
};

// --- Opening -------------------------------------------------------------------------------

struct OpenFailureCase {
  const char* label;
  Opener open;
  const char* name;
  DosCall faulty_call;  // with fault_error 0 no fault is set
  // With 0, the fake's own answer to the name is what counts: 2 for a missing file and 3 for a
  // missing directory.
  uint16_t fault_error;
  uint16_t expected;
};

class OpenFailureTest : public SharedTextFileTest,
                        public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, GivesTheDosCodeAndLeavesTheFileClosed) {
  const OpenFailureCase& c = GetParam();
  // This file exists in every case, even where another name is opened, so a create that hits it by
  // mistake shows up as lost text.
  dos.files["STATS.BBS"] = "kept\r\n";
  if (c.fault_error != 0) FailCall(dos, c.faulty_call, 1, c.fault_error);
  SharedTextFile file;
  AssignShared(file, c.name);
  Note(c.open(file));
  EXPECT_EQ(TakeFailure(), c.expected);
  EXPECT_EQ(file.handle.value, kNoHandle);
  EXPECT_EQ(file.mode, SharedMode::kClosed);
  EXPECT_TRUE(dos.open_files.empty());
  EXPECT_EQ(dos.files["STATS.BBS"], "kept\r\n");
  // The failed open must leave the object in closed mode, so the write is refused as misuse rather
  // than as a disk error.
  Note(WriteLine(file, "x"));
  EXPECT_EQ(TakeFailure(), kDosNotOpenForOutput);
}

// The append cases pin down when a create may follow a failed open: only after code 2. Codes 3, 4,
// 5 and 32 come back unchanged, because a create would cut an existing file to length 0.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"ReadMissingFile", OpenSharedForReading, "ACTIVITY.001", DosCall::kOpen, 0,
                        2},
        OpenFailureCase{"ReadMissingDir", OpenSharedForReading, "LOGS\\ACTIVITY.001",
                        DosCall::kOpen, 0, 3},
        OpenFailureCase{"RewriteMissingDir", CreateSharedText, "BBS\\STATS.BBS", DosCall::kOpen, 0,
                        3},
        OpenFailureCase{"AppendMissingDir", OpenSharedForAppending, "BBS\\STATS.BBS",
                        DosCall::kOpen, 0, 3},
        OpenFailureCase{"RewriteNoHandle", CreateSharedText, "STATS.BBS", DosCall::kCreate, 4, 4},
        // The open fails and so does the create after it; the status is the create's code.
        OpenFailureCase{"AppendCreateFails", OpenSharedForAppending, "NEW.BBS", DosCall::kCreate, 5,
                        5},
        // A file that exists but does not open is never overwritten by a create; its text
        // stays.
        OpenFailureCase{"AppendRefused", OpenSharedForAppending, "STATS.BBS", DosCall::kOpen, 5, 5},
        OpenFailureCase{"AppendNoHandle", OpenSharedForAppending, "STATS.BBS", DosCall::kOpen, 4,
                        4},
        OpenFailureCase{"AppendSharingViolation", OpenSharedForAppending, "STATS.BBS",
                        DosCall::kOpen, 32, 32}),
    LabelOf<OpenFailureCase>);

TEST_F(SharedTextFileTest, OpensWithTheSharingOfItsKind) {
  struct Case {
    Opener open;
    uint8_t expected_byte;
  };
  const Case cases[] = {
      {OpenSharedForReading, 0x40},    // read only, deny none
      {OpenSharedForAppending, 0x02},  // read and write, compatibility
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << int{c.expected_byte});
    dos.files["FILE.TXT"] = "text\r\n";
    // Each case starts with an empty log, so the count of opens below belongs to this case alone.
    dos.log.clear();
    SharedTextFile file;
    AssignShared(file, "FILE.TXT");
    Note(c.open(file));
    ASSERT_EQ(TakeFailure(), 0);
    ASSERT_FALSE(dos.log.empty());
    size_t opens = 0;
    for (const DosCallRecord& record : dos.log) {
      // An append also seeks, reads and writes during its open; only open records are compared for
      // the access-and-sharing byte.
      if (record.call != DosCall::kOpen) continue;
      ++opens;
      EXPECT_EQ(record.mode, c.expected_byte);
    }
    EXPECT_EQ(opens, 1u);
    Note(CloseShared(file));
    EXPECT_EQ(TakeFailure(), 0);
  }
}

TEST_F(SharedTextFileTest, RewriteEmptiesTheFileAtOnce) {
  dos.files["STATS.BBS"] = "old bulletin\r\n";
  SharedTextFile file;
  AssignShared(file, "STATS.BBS");
  Note(CreateSharedText(file));
  EXPECT_EQ(TakeFailure(), 0);
  // Checked before the close, so it is the create that emptied the file and not the zero-byte
  // write at the close.
  EXPECT_EQ(dos.files["STATS.BBS"], "");
  EXPECT_EQ(CountCalls(dos, DosCall::kOpen), 0);  // the create alone, no mode byte involved
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
}

TEST_F(SharedTextFileTest, OpeningAnOpenFileClosesItFirst) {
  SharedTextFile file;
  AssignShared(file, "STATS.BBS");
  Note(CreateSharedText(file));
  Note(WriteLine(file, "first"));
  Note(OpenSharedForReading(file));  // the waiting line must reach the file before it is read back
  EXPECT_EQ(TakeFailure(), 0);
  EXPECT_EQ(Line(file, 255), "first");
  EXPECT_TRUE(Ended(file));
  // One open handle shows that the output handle was released before the reading handle took its
  // place.
  EXPECT_EQ(dos.open_files.size(), 1u);
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
  EXPECT_TRUE(dos.open_files.empty());
}

TEST_F(SharedTextFileTest, LongNamesAreUsedWhole) {
  // The directory has 3 + 60 = 63 characters, and the backslash, STATS.BBS and seven more
  // characters bring the whole name to 80.
  const std::string dir = "C:\\" + std::string(60, 'D');
  const std::string name = dir + "\\STATS.BBS" + std::string(7, 'X');
  ASSERT_EQ(name.size(), 80u);
  dos.directories.insert(dir);
  // A second file sits under the first 64 characters of the name, so a name cut at that length
  // would reach it instead of the long path.
  dos.files[name.substr(0, 64)] = "someone else's file";
  WriteFile(name, CreateSharedText, {"one"});
  WriteFile(name, OpenSharedForAppending, {"two"});
  EXPECT_EQ(dos.files[name], CrLfLines({"one", "two"}));
  EXPECT_EQ(ReadFile(name, 255), (Lines{"one", "two"}));
  EXPECT_EQ(dos.files[name.substr(0, 64)], "someone else's file");
  // The log spans the rewrite, the append and the read back, so the whole name is checked on each
  // open and create of all three.
  for (const DosCallRecord& record : dos.log) {
    if (record.call == DosCall::kOpen || record.call == DosCall::kCreate) {
      EXPECT_EQ(record.name, name);
    }
  }
}

// --- Misuse ----------------------------------------------------------------------------------

enum class Prepared { kNever, kClosed, kInput, kOutput };

struct MisuseCase {
  const char* label;
  // The state the object is brought to before act runs; kNever skips even AssignShared, which
  // leaves the mode at kUnassigned.
  Prepared prepared;
  void (*act)(SharedTextFile&);  // notes its status
  uint16_t expected;
};

class MisuseTest : public SharedTextFileTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(MisuseTest, GivesItsStatusAndTouchesNoFile) {
  const MisuseCase& c = GetParam();
  dos.files["FILE.TXT"] = "text\r\n";
  SharedTextFile file;
  if (c.prepared != Prepared::kNever) AssignShared(file, "FILE.TXT");
  if (c.prepared == Prepared::kInput) Note(OpenSharedForReading(file));
  if (c.prepared == Prepared::kOutput) Note(OpenSharedForAppending(file));
  ASSERT_EQ(TakeFailure(), 0);
  // Marks where the misuse begins, since preparing the object makes DOS calls of its own: an
  // append opens the file and reads its last block.
  size_t calls_before = dos.log.size();
  c.act(file);
  EXPECT_EQ(TakeFailure(), c.expected);
  for (size_t i = calls_before; i < dos.log.size(); ++i) {
    EXPECT_NE(dos.log[i].call, DosCall::kRead);
    EXPECT_NE(dos.log[i].call, DosCall::kWrite);
    EXPECT_NE(dos.log[i].call, DosCall::kOpen);
    EXPECT_NE(dos.log[i].call, DosCall::kCreate);
  }
  // Only these two states still hold an open file. Closing the others would record kDosNotOpen and
  // fail the next check.
  if (c.prepared == Prepared::kInput || c.prepared == Prepared::kOutput) Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
  // For the output cases this also shows that an append closed without a written line leaves the
  // text as it was.
  EXPECT_EQ(dos.files["FILE.TXT"], "text\r\n");
}

// The reading cases also check the result beside the status: ReadLine empties its string and AtEnd
// sets false before either looks at the mode, so a refused call never leaves an old value behind.
INSTANTIATE_TEST_SUITE_P(
    Statuses, MisuseTest,
    ::testing::Values(
        MisuseCase{"ReadOfUnassigned", Prepared::kNever,
                   [](SharedTextFile& f) { Note(OpenSharedForReading(f)); }, kDosNotAssigned},
        MisuseCase{"RewriteOfUnassigned", Prepared::kNever,
                   [](SharedTextFile& f) { Note(CreateSharedText(f)); }, kDosNotAssigned},
        MisuseCase{"AppendOfUnassigned", Prepared::kNever,
                   [](SharedTextFile& f) { Note(OpenSharedForAppending(f)); }, kDosNotAssigned},
        MisuseCase{"CloseOfUnassigned", Prepared::kNever,
                   [](SharedTextFile& f) { Note(CloseShared(f)); }, kDosNotOpen},
        MisuseCase{"CloseOfClosed", Prepared::kClosed,
                   [](SharedTextFile& f) { Note(CloseShared(f)); }, kDosNotOpen},
        MisuseCase{"ReadLineOfClosed", Prepared::kClosed,
                   [](SharedTextFile& f) { EXPECT_EQ(Line(f, 18), ""); }, kDosNotOpenForInput},
        MisuseCase{"ReadLineOfOutput", Prepared::kOutput,
                   [](SharedTextFile& f) { EXPECT_EQ(Line(f, 18), ""); }, kDosNotOpenForInput},
        MisuseCase{"AtEndOfOutput", Prepared::kOutput,
                   [](SharedTextFile& f) { EXPECT_FALSE(Ended(f)); }, kDosNotOpenForInput},
        MisuseCase{"WriteLineOfClosed", Prepared::kClosed,
                   [](SharedTextFile& f) { Note(WriteLine(f, "x")); }, kDosNotOpenForOutput},
        MisuseCase{"WriteLineOfInput", Prepared::kInput,
                   [](SharedTextFile& f) { Note(WriteLine(f, "x")); }, kDosNotOpenForOutput}),
    LabelOf<MisuseCase>);

TEST_F(SharedTextFileTest, FailingCloseGivesItsCode) {
  SharedTextFile file;
  AssignShared(file, "STATS.BBS");
  Note(CreateSharedText(file));
  // The close first writes the empty buffer, which succeeds, so the handle's failure is the first
  // one and CloseShared returns it.
  FailCall(dos, DosCall::kClose, 1, kDosInvalidHandle);
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), kDosInvalidHandle);
  EXPECT_EQ(file.mode, SharedMode::kClosed);
}

// --- Appending -------------------------------------------------------------------------------

struct AppendCase {
  const char* label;
  std::string before;  // the file before the append
  size_t text_end;     // where the appended line must start
};

// Each case runs through both tests below, once with a line added and once with none.
class AppendTest : public SharedTextFileTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, WritesFromTheTextEndAndEndsWithTheNewText) {
  const AppendCase& c = GetParam();
  dos.files["STATS.BBS"] = c.before;
  WriteFile("STATS.BBS", OpenSharedForAppending, {"NEW"});
  // For the mark at 260 of 300 bytes, the result is the first 260 bytes plus five new ones; the
  // mark and the 39 bytes after it are gone.
  EXPECT_EQ(dos.files["STATS.BBS"], c.before.substr(0, c.text_end) + "NEW\r\n");
}

// With no line added, the only write at the close has 0 bytes and sets the file's end at the
// current position, so that position must still be the text end.
TEST_P(AppendTest, CloseRightAfterTheOpenCutsAtTheTextEnd) {
  const AppendCase& c = GetParam();
  dos.files["STATS.BBS"] = c.before;
  WriteFile("STATS.BBS", OpenSharedForAppending, {});
  EXPECT_EQ(dos.files["STATS.BBS"], c.before.substr(0, c.text_end));
}

// Blocks start at multiples of 128, so a 300-byte file has its last block at 256 to 299. Marks at
// 260 and 280 are searched and the earlier one wins, while a mark at 100 is outside the search and
// stays as data.
INSTANTIATE_TEST_SUITE_P(
    CtrlZRule, AppendTest,
    ::testing::Values(AppendCase{"Empty", "", 0}, AppendCase{"OneBlockNoMark", Filled(128), 128},
                      // A 128-byte file is one block, so its first byte is searched.
                      AppendCase{"OneBlockMarkFirst", WithByteAt(Filled(128), 0, '\x1A'), 0},
                      // At 129 bytes the last block is only byte 128, so a mark before it is
                      // data.
                      AppendCase{"MarkBeforeLastBlock", WithByteAt(Filled(129), 0, '\x1A'), 129},
                      AppendCase{"MarkIsLastBlock", WithByteAt(Filled(129), 128, '\x1A'), 128},
                      AppendCase{"MarkAt260Of300", WithByteAt(Filled(300), 260, '\x1A'), 260},
                      AppendCase{"FirstMarkOfLastBlockWins",
                                 WithByteAt(WithByteAt(Filled(300), 280, '\x1A'), 260, '\x1A'),
                                 260},
                      AppendCase{"OnlyMarkAt100Of300", WithByteAt(Filled(300), 100, '\x1A'), 300}),
    LabelOf<AppendCase>);

TEST_F(SharedTextFileTest, AppendToAMissingFileCreatesIt) {
  WriteFile("STATS.BBS", OpenSharedForAppending, {"NEW"});
  EXPECT_EQ(dos.files["STATS.BBS"], "NEW\r\n");
}

TEST_F(SharedTextFileTest, AppendSearchesThroughTheObjectBuffer) {
  dos.files["STATS.BBS"] = WithByteAt(Filled(300), 260, '\x1A');
  SharedTextFile file;
  AssignShared(file, "STATS.BBS");
  Note(OpenSharedForAppending(file));
  ASSERT_EQ(TakeFailure(), 0);
  // Seek to the end, seek to the block start, read one buffer, seek to the mark, truncate.
  std::vector<int64_t> seeks = CallSizes(dos, DosCall::kSeek);
  // The last block of 300 bytes starts at 256, and the mark found at offset 4 in it gives 260.
  EXPECT_EQ(seeks, (std::vector<int64_t>{0, 256, 260}));
  // The log holds the size asked for: a full buffer, although only 44 bytes are left in the file.
  EXPECT_EQ(CallSizes(dos, DosCall::kRead), (std::vector<int64_t>{128}));
  // A DOS write of 0 bytes cuts the file at the current position. This is checked before the
  // close, which adds another such write.
  EXPECT_EQ(CallSizes(dos, DosCall::kWrite), (std::vector<int64_t>{0}));
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
}

TEST_F(SharedTextFileTest, AppendThatCannotFindTheTextEndFailsAndReleasesTheFile) {
  struct Case {
    DosCall call;
    int nth;
    uint16_t fault;
    uint16_t expected;
  };
  // The first seek goes to the file's end and the third to the mark. A failed seek returns its DOS
  // code unchanged, while a failed read or cut is turned into kDosDiskRead or kDosDiskWrite.
  const Case cases[] = {
      {DosCall::kSeek, 1, 25, 25},
      {DosCall::kSeek, 3, 25, 25},
      {DosCall::kRead, 1, kDosReadFault, kDosDiskRead},
      {DosCall::kWrite, 1, kDosWriteFault, kDosDiskWrite},  // the cut at the mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << int(c.call) << " #" << c.nth);
    // Assigning a fresh fake into the same object drops the faults and the log of the previous
    // case, while the installed reference stays valid.
    dos = FakeDos{};
    dos.files["STATS.BBS"] = WithByteAt(Filled(300), 260, '\x1A');
    FailCall(dos, c.call, c.nth, c.fault);
    SharedTextFile file;
    AssignShared(file, "STATS.BBS");
    Note(OpenSharedForAppending(file));
    EXPECT_EQ(TakeFailure(), c.expected);
    EXPECT_EQ(file.mode, SharedMode::kClosed);
    EXPECT_TRUE(dos.open_files.empty());
    EXPECT_EQ(CountCalls(dos, DosCall::kCreate), 0);  // the old text is never thrown away
    // The file keeps its full length in every case, because the cut is the last step and here
    // either fails or is never reached.
    EXPECT_EQ(dos.files["STATS.BBS"].size(), 300u);
  }
}

// --- Reading ---------------------------------------------------------------------------------

struct ReadCase {
  const char* label;
  std::string bytes;
  // The value as passed in, before ReadLine clamps it to 1 to 255.
  int max;
  Lines expected;
};

class ReadTest : public SharedTextFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, GivesTheLines) {
  const ReadCase& c = GetParam();
  dos.files["ACTIVITY.001"] = c.bytes;
  EXPECT_EQ(ReadFile("ACTIVITY.001", c.max), c.expected);
}

// The text before the z's is 18 characters long, so a maximum of 18 cuts the 40-character line
// exactly in front of them.
const std::string kForty = "      * New user a" + std::string(22, 'z');

// In "a\r\rb", the first CR ends "a"; the byte after it is no LF, so it stays and ends an empty
// line before "b". With 127 characters and CR LF, the CR is the last byte of the first block, so
// the reader must fetch the next block to find and skip the LF. A maximum of 1000 becomes 255 and
// the other 45 characters are skipped; a maximum of 0 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTest,
    ::testing::Values(
        ReadCase{"Empty", "", 18, {}},
        ReadCase{"LongLineCutAtMax",
                 kForty + "\r\n      * 8 Databits\r\n",
                 18,
                 {"      * New user a", "      * 8 Databits"}},
        ReadCase{"LineFeedAloneIsText", "one\ntwo\nthree\n", 255, {"one\ntwo\nthree\n"}},
        ReadCase{"NoLineEndAtTheEnd", "a\r\nlast", 255, {"a", "last"}},
        ReadCase{"CrNotFollowedByLf", "a\r\rb\r\n", 255, {"a", "", "b"}},
        ReadCase{"CtrlZEndsTheText",
                 "a\r\nb\x1A"
                 "c\r\nd\r\n",
                 255,
                 {"a", "b"}},
        ReadCase{"CtrlZInTheSkippedRest",
                 kForty + "\x1A"
                          "more\r\n",
                 18,
                 {"      * New user a"}},
        // Line ends and marks on either side of the 128-byte boundary.
        ReadCase{"LfFirstOfNextBlock", Filled(127) + "\r\nb\r\n", 255, {Filled(127), "b"}},
        ReadCase{"CrFirstOfNextBlock", Filled(128) + "\r\nb\r\n", 255, {Filled(128), "b"}},
        ReadCase{"CrLfEndTheBlock", Filled(126) + "\r\nb\r\n", 255, {Filled(126), "b"}},
        ReadCase{"CrThenCrAcross", Filled(127) + "\r\rb", 255, {Filled(127), "", "b"}},
        ReadCase{"CtrlZFirstOfNextBlock",
                 Filled(128) + "\x1A"
                               "hidden\r\n",
                 255,
                 {Filled(128)}},
        ReadCase{"SkippedRestAcrossBlocks",
                 Filled(300, 'x') + "\r\nnext\r\n",
                 18,
                 {Filled(18, 'x'), "next"}},
        ReadCase{"MaxOverTheCapacity", Filled(300, 'x') + "\r\n", 1000, {Filled(255, 'x')}},
        ReadCase{"MaxUnderOne", "ab\r\ncd\r\n", 0, {"a", "c"}}),
    LabelOf<ReadCase>);

TEST_F(SharedTextFileTest, CtrlZStaysTheEnd) {
  dos.files["ACTIVITY.001"] =
      "a\x1A"
      "b\r\n";
  SharedTextFile file;
  AssignShared(file, "ACTIVITY.001");
  Note(OpenSharedForReading(file));
  EXPECT_EQ(Line(file, 255), "a");
  // Two rounds show that the mark is not consumed: each read stops in front of it, so the
  // following check finds it again.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Ended(file));
    EXPECT_EQ(Line(file, 255), "");
  }
  EXPECT_EQ(TakeFailure(), 0);
  Note(CloseShared(file));
}

TEST_F(SharedTextFileTest, ReadsOneBufferPerDosRead) {
  struct Case {
    int lines;  // of 16 bytes, 8 to a block
    std::vector<int64_t> reads;
  };
  // Sizes are those asked for, not those returned. A block that ends exactly with the data does
  // not show that the file has ended, so 8 lines need a second read, which returns 0 bytes; an
  // empty file needs just that one read.
  const Case cases[] = {
      {0, {128}},
      {8, {128, 128}},
      {16, {128, 128, 128}},
      {20, {128, 128, 128, 128}},  // 320 bytes: 128, 128, 64, then the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines");
    dos.log.clear();
    dos.files["ACTIVITY.001"] = SixteenByteLines(c.lines);
    EXPECT_EQ(ReadFile("ACTIVITY.001", 18).size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(CallSizes(dos, DosCall::kRead), c.reads);
  }
}

TEST_F(SharedTextFileTest, FailedReadGivesItsStatusAndEndsTheData) {
  dos.files["ACTIVITY.001"] = SixteenByteLines(20);
  FailCall(dos, DosCall::kRead, 2, kDosReadFault);
  SharedTextFile file;
  AssignShared(file, "ACTIVITY.001");
  Note(OpenSharedForReading(file));
  Lines lines = ReadToEnd(file, 18);
  EXPECT_EQ(TakeFailure(), kDosDiskRead);
  EXPECT_EQ(lines.size(), 8u);  // the first block
  // Nothing from the failed read is taken as data, and DOS is not called again.
  EXPECT_TRUE(Ended(file));
  EXPECT_EQ(Line(file, 18), "");
  // A failed read is reported once; after it, the reader answers with no data and no error, so
  // status 0 here does not mean that the file was read to its end.
  EXPECT_EQ(TakeFailure(), 0);
  EXPECT_EQ(CountCalls(dos, DosCall::kRead), 2);
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
}

TEST_F(SharedTextFileTest, ReaderThatIgnoresAFailingDiskStillStops) {
  dos.files["ACTIVITY.001"] = SixteenByteLines(20);
  FailCallsFrom(dos, DosCall::kRead, 1, kDosReadFault);
  SharedTextFile file;
  AssignShared(file, "ACTIVITY.001");
  Note(OpenSharedForReading(file));
  int rounds = 0;
  uint16_t first_status = 0;
  // Plays a caller that reads on after a failure. Round 0 gets false from the failing check and
  // then an empty line; the next check returns true, so the loop leaves with rounds at 1.
  while (rounds < 100) {
    bool at_end = Ended(file);
    uint16_t status = TakeFailure();
    if (first_status == 0) first_status = status;
    if (at_end) break;
    Line(file, 18);
    TakeFailure();
    ++rounds;
  }
  EXPECT_EQ(first_status, kDosDiskRead);
  // More rounds would mean that a failed read had been taken as data or tried again.
  EXPECT_LE(rounds, 1);
  Note(CloseShared(file));
}

// --- Writing ---------------------------------------------------------------------------------

struct WriteCase {
  const char* label;
  Lines lines;
  // Counts the DOS writes made while lines are added; the sizes in the next field include the
  // write at the close.
  int writes_before_close;
  std::vector<int64_t> writes;
};

class WriteTest : public SharedTextFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTest, WritesWholeBuffersAndTheRestAtClose) {
  const WriteCase& c = GetParam();
  SharedTextFile file;
  AssignShared(file, "STATS.BBS");
  Note(CreateSharedText(file));
  WriteUntilFailure(file, c.lines);
  EXPECT_EQ(TakeFailure(), 0);
  // Taken before the close, to separate the writes of full buffers from the final one.
  EXPECT_EQ(CountCalls(dos, DosCall::kWrite), c.writes_before_close);
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);
  EXPECT_EQ(CallSizes(dos, DosCall::kWrite), c.writes);
  // Built by plain joining, without regard to blocks, so a byte lost or doubled where a buffer is
  // written out shows as a difference.
  std::string expected;
  for (const std::string& line : c.lines) expected += line + "\r\n";
  EXPECT_EQ(dos.files["STATS.BBS"], expected);
}

// "@PAUSE@" and its line end are 9 bytes. Fifteen lines of 20 bytes are 300 = 128 + 128 + 44, and
// one line of 300 characters is 302 = 128 + 128 + 46, so a single line may span several writes.
// The close makes a write even with an empty buffer, which appears as the size 0.
INSTANTIATE_TEST_SUITE_P(
    Buffering, WriteTest,
    ::testing::Values(
        WriteCase{"Nothing", {}, 0, {0}}, WriteCase{"OneShortLine", {"@PAUSE@"}, 0, {9}},
        WriteCase{"FifteenLinesOf20Bytes", Lines(15, Filled(18, 'x')), 2, {128, 128, 44}},
        // The last byte fills the buffer, so the close writes nothing.
        WriteCase{"SixteenLinesOf16Bytes", Lines(16, Filled(14, 'x')), 2, {128, 128, 0}},
        WriteCase{"OneLineOver2Blocks", {Filled(300, 'x')}, 2, {128, 128, 46}}),
    LabelOf<WriteCase>);

TEST_F(SharedTextFileTest, FailedWriteGivesItsStatusAndTheFileKeepsWhatReachedIt) {
  const Lines lines(15, Filled(18, 'x'));  // 300 bytes: three DOS writes
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(testing::Message() << "write #" << failing << " fails");
    dos = FakeDos{};
    FailCall(dos, DosCall::kWrite, failing, kDosWriteFault);
    SharedTextFile file;
    AssignShared(file, "STATS.BBS");
    Note(CreateSharedText(file));
    WriteUntilFailure(file, lines);
    EXPECT_EQ(Failed(), failing < 3);  // the third write is the close's
    Note(CloseShared(file));
    EXPECT_EQ(TakeFailure(), kDosDiskWrite);
    // Only the writes before the failing one reached the file: 0, 128 or 256 bytes. The close must
    // not add the rest, or the text would have a gap.
    EXPECT_EQ(dos.files["STATS.BBS"], all.substr(0, static_cast<size_t>(failing - 1) * 128));
    EXPECT_EQ(file.mode, SharedMode::kClosed);
    EXPECT_TRUE(dos.open_files.empty());
  }
}

TEST_F(SharedTextFileTest, ShortWriteOnAFullDiskIsAFailure) {
  struct Case {
    uint64_t disk_free;
    bool fails_in_lines;  // else at the close
  };
  const Lines lines(15, Filled(18, 'x'));
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  // With 200 bytes free, the first write leaves 72, so the second falls short while lines are
  // added. With 290, two full buffers leave 34, and the close's 44 bytes do not fit.
  for (const Case& c : {Case{200, true}, Case{290, false}}) {
    SCOPED_TRACE(testing::Message() << c.disk_free << " bytes free");
    dos = FakeDos{};
    dos.disk_free = c.disk_free;
    SharedTextFile file;
    AssignShared(file, "STATS.BBS");
    Note(CreateSharedText(file));
    WriteUntilFailure(file, lines);
    EXPECT_EQ(TakeFailure(), c.fails_in_lines ? kDosDiskWrite : 0);
    Note(CloseShared(file));
    // After a failure in the lines, the close writes nothing and returns the status of releasing
    // the handle, so the disk error is not reported twice.
    EXPECT_EQ(TakeFailure(), c.fails_in_lines ? 0 : kDosDiskWrite);
    // The part of the short write that did fit stays in the file, up to the last free byte.
    EXPECT_EQ(dos.files["STATS.BBS"], all.substr(0, c.disk_free));
    EXPECT_TRUE(dos.open_files.empty());
  }
}

// --- The real file system --------------------------------------------------------------------

TEST(SharedTextFileNativeTest, RewritesAppendsAndReadsRealFiles) {
  ScopedTempDir dir;
  // This test has no fixture to clear the shared failure, so it does that itself.
  TakeFailure();
  SharedTextFile file;
  AssignShared(file, "OUT.TXT");
  Note(CreateSharedText(file));
  Note(WriteLine(file, "one"));
  Note(WriteLine(file, "two"));
  Note(CloseShared(file));
  Note(OpenSharedForAppending(file));
  Note(WriteLine(file, "three"));
  Note(CloseShared(file));
  ASSERT_EQ(TakeFailure(), 0);
  // The ten bytes written first hold no Ctrl-Z, so the append continues at the physical end.
  EXPECT_EQ(ReadWholeFile("OUT.TXT"), CrLfLines({"one", "two", "three"}));

  // The mark is at offset 3, so the append cuts there and the new line directly follows "abc"; the
  // mark and the old tail are gone.
  WriteWholeFile("MARKED.TXT",
                 "abc\x1A"
                 "old tail");
  AssignShared(file, "MARKED.TXT");
  Note(OpenSharedForAppending(file));
  Note(WriteLine(file, "d"));
  Note(CloseShared(file));
  ASSERT_EQ(TakeFailure(), 0);
  EXPECT_EQ(ReadWholeFile("MARKED.TXT"), "abcd\r\n");

  // The same object serves one file after another; AssignShared resets its mode, positions and
  // failure flag each time.
  AssignShared(file, "OUT.TXT");
  Note(OpenSharedForReading(file));
  ASSERT_EQ(TakeFailure(), 0);
  EXPECT_EQ(Line(file, 18), "one");
  EXPECT_EQ(Line(file, 18), "two");
  EXPECT_EQ(Line(file, 18), "three");
  EXPECT_TRUE(Ended(file));
  Note(CloseShared(file));
  EXPECT_EQ(TakeFailure(), 0);

  AssignShared(file, "MISSING.TXT");
  Note(OpenSharedForReading(file));
  // The host's own error for a missing file must arrive as the DOS code, because appending decides
  // by that code whether to create the file.
  EXPECT_EQ(TakeFailure(), kDosFileNotFound);
}

}  // namespace

}  // namespace quorveln
