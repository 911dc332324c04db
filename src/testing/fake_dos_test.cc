/*
 * Drives the fake through Dos(), as code under test would, and compares return codes, file bytes
 * and the log with what DOS is expected to do. The fixture keeps a fresh fake installed for each
 * of its tests, and starting files are put straight into its fields, which logs no call. The later
 * tests install fakes of their own, to choose the moment of a power cut first or to nest several
 * installers.
 */
#include "testing/fake_dos.h"

#include <gtest/gtest.h>

namespace quorveln {

namespace {

class FakeDosTest : public ::testing::Test {
 protected:
  DosHandle Create(const char* name) {
    DosHandle handle = kNoHandle;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a failure the caller goes on with kNoHandle.
    EXPECT_EQ(Dos().create(name, 0, &handle).code, 0);
    return handle;
  }
  // An empty view passes a count of 0, which sets the file's end instead of writing.
  DosStatus Write(DosHandle handle, std::string_view bytes, uint16_t* done) {
    return Dos().write(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), done);
  }

  // Must be declared before installed, which refers to it and has to be destroyed first.
  FakeDos dos;
  ScopedFakeDos installed{dos};
};

TEST_F(FakeDosTest, OpenTellsAMissingFileFromAMissingDirectory) {
  // This file alone makes the directory BBS exist, while EMPTY holds nothing and has to be listed.
  dos.files["BBS\\MAKEWILD.DAT"] = "x";
  dos.directories.insert("EMPTY");
  struct Case {
    const char* name;
    uint16_t expected;
  };
  for (const Case& c :
       {Case{"BBS\\MAKEWILD.DAT", 0}, Case{"BBS\\NODEINFO.DAT", 2}, Case{"EMPTY\\NODEINFO.DAT", 2},
        Case{"NONE\\NODEINFO.DAT", 3}, Case{"C:NODEINFO.DAT", 2}}) {
    SCOPED_TRACE(c.name);
    // Starts at a value other than kNoHandle, so the check below shows that a failed open
    // overwrites it.
    DosHandle handle = 1;
    EXPECT_EQ(Dos().open(c.name, kAccessRead, &handle).code, c.expected);
    EXPECT_EQ(handle == kNoHandle, c.expected != 0);
  }
  EXPECT_EQ(dos.log.back().call, DosCall::kOpen);
  EXPECT_EQ(dos.log.back().error, 2);
}

TEST_F(FakeDosTest, WritesBehaveAsOnDos) {
  DosHandle handle = Create("F");
  EXPECT_EQ(handle, 5);
  uint16_t done = 0;
  FilePosition position = 0;
  EXPECT_EQ(Write(handle, "abcdef", &done).code, 0);
  EXPECT_EQ(Dos().seek(handle, SeekOrigin::kStart, 2, &position).code, 0);
  EXPECT_EQ(Write(handle, "", &done).code, 0);  // no bytes: the file ends here
  EXPECT_EQ(dos.files["F"], "ab");
  EXPECT_EQ(Dos().seek(handle, SeekOrigin::kEnd, 2, &position).code, 0);
  EXPECT_EQ(Write(handle, "z", &done).code, 0);  // past the end: the gap is zeros
  EXPECT_EQ(dos.files["F"], std::string("ab\0\0z", 5));
  // The file has 5 bytes and the position is 5. The next write asks for 5 and gets 3, which uses
  // up the room, so the one after it moves nothing and still reports no error.
  dos.disk_free = 3;
  EXPECT_EQ(Write(handle, "12345", &done).code, 0);  // a full disk: short, no error
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos.files["F"], std::string("ab\0\0z123", 8));
  EXPECT_EQ(Write(handle, "4", &done).code, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(CallSizes(dos, DosCall::kWrite), (std::vector<int64_t>{6, 0, 1, 5, 1}));
}

TEST_F(FakeDosTest, FaultsHitTheNthCallOfTheirKind) {
  dos.files["F"] = "data";
  FailCall(dos, DosCall::kRead, 2, kDosReadFault);
  FailCallsFrom(dos, DosCall::kClose, 2, 6);
  DosHandle handle = kNoHandle;
  ASSERT_EQ(Dos().open("F", kAccessRead, &handle).code, 0);
  char buffer[2];
  uint16_t done = 0;
  EXPECT_EQ(Dos().read(handle, buffer, 2, &done).code, 0);
  // The fault strikes before the position moves from 2, so the third read continues with the last
  // two bytes.
  EXPECT_EQ(Dos().read(handle, buffer, 2, &done).code, kDosReadFault);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Dos().read(handle, buffer, 2, &done).code, 0);
  EXPECT_EQ(std::string(buffer, done), "ta");             // the failed read moved nothing
  EXPECT_EQ(Dos().write(handle, "x", 1, &done).code, 5);  // opened read-only
  EXPECT_EQ(Dos().close(handle).code, 0);
  EXPECT_EQ(Dos().close(handle).code, 6);
  EXPECT_EQ(Dos().close(handle).code, 6);
  EXPECT_EQ(CountCalls(dos, DosCall::kRead), 3);
  EXPECT_FALSE(IsOpen(dos, "F"));
}

// A power cut loses what was written since the last commit, and keeps every rename and remove
// made before it; as on DOS, a rename never replaces a file.
TEST_F(FakeDosTest, PowerCutKeepsOnlyCommittedWrites) {
  // Files put in directly carry no uncommitted mark, so a power cut keeps them.
  dos.files["OLD"] = "kept";
  dos.files["GONE"] = "x";
  uint16_t done = 0;
  DosHandle committed = Create("A");
  EXPECT_EQ(Write(committed, "aaaa", &done).code, 0);
  EXPECT_EQ(Dos().commit(committed).code, 0);
  EXPECT_EQ(Dos().close(committed).code, 0);
  DosHandle written = Create("B");
  EXPECT_EQ(Write(written, "bbbb", &done).code, 0);
  EXPECT_EQ(Dos().close(written).code, 0);
  EXPECT_EQ(Dos().rename("A", "OLD").code, 5);
  EXPECT_EQ(Dos().rename("A", "C").code, 0);
  // B was closed but never committed, and its mark moves to D with the rename. That is why D is
  // empty in the expected picture while C keeps its bytes.
  EXPECT_EQ(Dos().rename("B", "D").code, 0);
  EXPECT_EQ(Dos().remove("GONE").code, 0);
  EXPECT_EQ(Dos().commit(written).code, 6);  // closed
  const std::map<std::string, std::string> after = {{"C", "aaaa"}, {"D", ""}, {"OLD", "kept"}};
  EXPECT_EQ(FilesAfterPowerCut(dos), after);
  EXPECT_EQ(dos.files["D"], "bbbb");  // the fake's own files go on as they are
}

TEST(FakeDosPowerCutTest, PictureIsTakenAfterTheChosenCall) {
  FakeDos dos;
  // The second call is the write, so the picture shows F before its commit and therefore empty.
  dos.power_cut_after = 2;
  ScopedFakeDos installed(dos);
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  ASSERT_EQ(Dos().create("F", 0, &handle).code, 0);
  ASSERT_EQ(Dos().write(handle, "abcd", 4, &done).code, 0);
  ASSERT_EQ(Dos().commit(handle).code, 0);
  EXPECT_EQ(dos.files_at_power_cut, (std::map<std::string, std::string>{{"F", ""}}));
}

// Returns the code that opening `name` returns, and closes what it opened.
uint16_t OpenAndClose(const char* name) {
  DosHandle handle = kNoHandle;
  DosStatus opened = Dos().open(name, kOpenReadCompat, &handle);
  if (!opened.failed()) {
    EXPECT_EQ(Dos().close(handle).code, 0);
  }
  return opened.code;
}

// Installers nested four deep: leaving each one restores the table and the fake or faults of
// the one outside it, never the native table.
TEST(ScopedInstallersTest, LeavingTheInnerOneGivesBackTheOuter) {
  FakeDos outer;
  outer.files["OUTER"] = "o";
  ScopedFakeDos outer_installed(outer);
  {
    FakeDos inner;
    inner.files["INNER"] = "i";
    ScopedFakeDos inner_installed(inner);
    {
      DosFaults faults;
      FailCallsFrom(faults, DosCall::kOpen, 2, 29);
      // Dos() is still the inner fake's table here, so calls that are not made to fail find INNER.
      ScopedFaultyDos faulty(faults, Dos());
      EXPECT_EQ(OpenAndClose("INNER"), 0);
      {
        FakeDos innermost;
        innermost.files["INNERMOST"] = "m";
        ScopedFakeDos innermost_installed(innermost);
        EXPECT_EQ(OpenAndClose("INNERMOST"), 0);
      }
      // The open of INNERMOST went to its own table and was not counted in faults, so this is the
      // second counted open and the plan makes it fail.
      EXPECT_EQ(OpenAndClose("INNER"), 29);
      EXPECT_EQ(faults.calls_made[static_cast<int>(DosCall::kOpen)], 2);
    }
    EXPECT_EQ(OpenAndClose("INNER"), 0);
    // The opens before and after the faulty scope; the one that failed with 29 did not reach this
    // fake.
    EXPECT_EQ(CountCalls(inner, DosCall::kOpen), 2);
  }
  // The outer fake has no INNER, so code 2 shows that it is serving again. This failed open counts
  // as well, which makes 2 with the next one.
  EXPECT_EQ(OpenAndClose("INNER"), 2);
  EXPECT_EQ(OpenAndClose("OUTER"), 0);
  EXPECT_EQ(CountCalls(outer, DosCall::kOpen), 2);
}

}  // namespace

}  // namespace quorveln
