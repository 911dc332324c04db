#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_services.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

struct ErrorCase {
  const char* what;
  const char* name;
  uint8_t mode;
  uint16_t error;
};

TEST(NativeDosCallsTest, OperatingSystemErrorsBecomeDosCodes) {
  ScopedTempDir dir;
  WriteWholeFile("FILE.TXT", "x");
  std::filesystem::create_directory("DIR");
  const ErrorCase cases[] = {
      {"missing file", "NONE.TXT", 0, 2},
      {"missing directory", "NODIR/NONE.TXT", 0, 3},
      {"a file used as a directory", "FILE.TXT/NONE.TXT", 0, 3},
      {"a directory where a file was expected", "DIR", 0, 5},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    DosHandle handle = 1;
    EXPECT_EQ(NativeDosCalls().open(c.name, c.mode, &handle).code, c.error);
    EXPECT_EQ(handle, kNoHandle);
  }
}

TEST(NativeDosCallsTest, ReadOnlyOpenNeverGetsWriteAccess) {
  ScopedTempDir dir;
  WriteWholeFile("FILE.TXT", "abc");
  DosHandle handle = kNoHandle;
  ASSERT_EQ(NativeDosCalls().open("FILE.TXT", 0x40, &handle).code, 0);
  uint16_t done = 9;
  EXPECT_NE(NativeDosCalls().write(handle, "z", 1, &done).code, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("FILE.TXT"), "abc");
}

TEST(NativeDosCallsTest, ZeroByteWriteSetsTheEndAndFullDiskIsShort) {
  ScopedTempDir dir;
  WriteWholeFile("FILE.TXT", "abcdef");
  DosHandle handle = kNoHandle;
  ASSERT_EQ(NativeDosCalls().open("FILE.TXT", 2, &handle).code, 0);
  FilePosition position = 0;
  ASSERT_EQ(NativeDosCalls().seek(handle, SeekOrigin::kStart, 2, &position).code, 0);
  uint16_t done = 0;
  EXPECT_EQ(NativeDosCalls().write(handle, "", 0, &done).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("FILE.TXT"), "ab");

  ASSERT_EQ(NativeDosCalls().create("/dev/full", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().write(handle, "abc", 3, &done).code, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
}

// The tally's replace relies on DOS's rule that a rename never replaces a file, even one whose
// name differs only in case, as on the emulator's drive.
TEST(NativeDosCallsTest, RenameRefusesAnExistingTarget) {
  ScopedTempDir dir;
  WriteWholeFile("QUORVELN.TMP", "new");
  WriteWholeFile("quorveln.dat", "old");
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 5);
  EXPECT_EQ(ReadWholeFile("QUORVELN.TMP"), "new");
  EXPECT_EQ(ReadWholeFile("quorveln.dat"), "old");
  EXPECT_FALSE(FileExists("QUORVELN.DAT"));

  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 0);
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 0);
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), "new");
  EXPECT_FALSE(FileExists("QUORVELN.TMP"));
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 2);
  EXPECT_EQ(NativeDosCalls().rename("NODIR/QUORVELN.DAT", "QUORVELN.NEW").code, 3);
}

// A file nobody may write to is read-only in DOS's sense: only reading it is allowed, even for
// root, whom the tests may run as.
TEST(NativeDosCallsTest, ReadOnlyFileIsReadButNeverWrittenCreatedOverOrRemoved) {
  ScopedTempDir dir;
  WriteWholeFile("QUORVELN.DAT", "old!");
  ASSERT_EQ(chmod("QUORVELN.DAT", 0444), 0);
  DosHandle handle = kNoHandle;
  ASSERT_EQ(NativeDosCalls().open("QUORVELN.DAT", kAccessRead, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().open("QUORVELN.DAT", kAccessWrite, &handle).code, 5);
  EXPECT_EQ(NativeDosCalls().open("QUORVELN.DAT", kAccessReadWrite, &handle).code, 5);
  EXPECT_EQ(handle, kNoHandle);
  EXPECT_EQ(NativeDosCalls().create("QUORVELN.DAT", 0, &handle).code, 5);
  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 5);
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), "old!");
  // Any write bit makes it an ordinary file again.
  ASSERT_EQ(chmod("QUORVELN.DAT", 0644), 0);
  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 0);
}

TEST(NativeDosCallsTest, CommitWritesOutFilesAndPassesOverDevices) {
  ScopedTempDir dir;
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  ASSERT_EQ(NativeDosCalls().create("QUORVELN.TMP", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().write(handle, "abcd", 4, &done).code, 0);
  EXPECT_EQ(NativeDosCalls().commit(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("QUORVELN.TMP"), "abcd");
  ASSERT_EQ(NativeDosCalls().create("/dev/null", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().commit(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().commit(handle).code, 6);
}

[[noreturn]] void ExitWithOpenErrorUnderAHandleLimit() {
  struct rlimit limit = {3, 3};
  setrlimit(RLIMIT_NOFILE, &limit);
  DosHandle handle = kNoHandle;
  // _exit, because the sanitizers' own checks at a normal exit need files of their own.
  _exit(NativeDosCalls().open("/dev/null", 0, &handle).code);
}

// The only death test: the handle limit applies to the whole process, so the open that runs out
// of handles runs in a separate child, whose exit code is the DOS error it got.
TEST(NativeDosCallsTest, NoFreeHandleIsError4) {
  EXPECT_EXIT(ExitWithOpenErrorUnderAHandleLimit(), ::testing::ExitedWithCode(4), "");
}

}  // namespace

}  // namespace quorveln
