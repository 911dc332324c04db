#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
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

// Binds a Unix socket at `name` in the current directory; the socket itself is closed at once,
// and its name stays.
void MakeSocket(const char* name) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

void CloseIfOpen(DosHandle handle) {
  if (handle != kNoHandle) {
    EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  }
}

// A FIFO that nobody writes to would hold a blocking open for ever; every open of it, and of
// anything else that is no plain file, is refused at once with 5. A link to a plain file is
// followed by the run's opens, and refused by open_own, which also never follows or makes a
// dangling link's target nor takes a file that has a second name.
TEST(NativeDosCallsTest, OnlyPlainFilesOpenAndOwnFilesNeverThroughALink) {
  ScopedTempDir dir;
  namespace fs = std::filesystem;
  WriteWholeFile("PLAIN.TXT", "plain");
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  MakeSocket("SOCKET");
  fs::create_directory("DIR");
  fs::create_symlink("PLAIN.TXT", "LINK");
  fs::create_symlink("FIFO", "FIFOLINK");
  fs::create_symlink("MADE.TXT", "DANGLING");
  WriteWholeFile("OTHER.TXT", "other");
  fs::create_hard_link("OTHER.TXT", "SECOND");
  struct Case {
    const char* name;
    uint16_t open;      // open for reading, and for writing
    uint16_t create;    // create over it
    uint16_t own;       // open_own, existing
    uint16_t own_made;  // open_own, creating
  };
  const Case cases[] = {
      {"PLAIN.TXT", 0, 0, 0, 5}, {"FIFO", 5, 5, 5, 5},      {"SOCKET", 5, 5, 5, 5},
      {"DIR", 5, 5, 5, 5},       {"/dev/null", 5, 5, 5, 5}, {"LINK", 0, 0, 5, 5},
      {"FIFOLINK", 5, 5, 5, 5},  {"DANGLING", 2, 0, 5, 5},  {"SECOND", 0, 0, 5, 5},
      {"NEW.TXT", 2, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosHandle handle = kNoHandle;
    for (uint8_t mode : {kOpenReadDenyNone, kOpenReadWriteCompat}) {
      EXPECT_EQ(NativeDosCalls().open(c.name, mode, &handle).code, c.open) << int{mode};
      CloseIfOpen(handle);
    }
    EXPECT_EQ(NativeDosCalls().open_own(c.name, kOpenReadWriteCompat, false, &handle).code, c.own);
    CloseIfOpen(handle);
    bool existed = fs::exists(fs::symlink_status(c.name));
    EXPECT_EQ(NativeDosCalls().open_own(c.name, 0, true, &handle).code, c.own_made);
    CloseIfOpen(handle);
    if (existed) {
      EXPECT_FALSE(fs::exists("MADE.TXT"));
    }
    if (c.create == 0) fs::remove("NEW.TXT");
    EXPECT_EQ(NativeDosCalls().create(c.name, 0, &handle).code, c.create);
    CloseIfOpen(handle);
    fs::remove("MADE.TXT");
    WriteWholeFile("PLAIN.TXT", "plain");
  }
  EXPECT_EQ(fs::status("FIFO").type(), fs::file_type::fifo);
}

TEST(NativeDosCallsTest, DiskRoomCountsClustersAndInodes) {
  ScopedSmallDisk disk(64 * 1024, 20);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(disk.path);
  DiskRoom before;
  ASSERT_EQ(NativeDosCalls().disk_room(&before).code, 0);
  WriteWholeFile("A", std::string(5000, 'a'));
  DiskRoom after;
  ASSERT_EQ(NativeDosCalls().disk_room(&after).code, 0);
  std::filesystem::current_path(previous);
  EXPECT_EQ(before.cluster_size, 4096u);
  EXPECT_EQ(before.free_clusters, 16u);
  EXPECT_EQ(after.free_clusters, 14u);
  EXPECT_EQ(before.free_entries, 19u);
  EXPECT_EQ(after.free_entries, 18u);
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

  ScopedSmallDisk disk(4096);
  if (disk.path.empty()) GTEST_SKIP() << disk.why;
  ASSERT_TRUE(FillDisk(disk.path, "filler", 0));
  ASSERT_EQ(NativeDosCalls().create((disk.path + "/FULL.TXT").c_str(), 0, &handle).code, 0);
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

TEST(NativeDosCallsTest, CommitWritesOutFiles) {
  ScopedTempDir dir;
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  ASSERT_EQ(NativeDosCalls().create("QUORVELN.TMP", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().write(handle, "abcd", 4, &done).code, 0);
  EXPECT_EQ(NativeDosCalls().commit(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("QUORVELN.TMP"), "abcd");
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
