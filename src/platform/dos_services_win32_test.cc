// The DOS handle services on Windows, where the sharing bits of an open are enforced. Windows
// checks sharing between any two handles, including two in the same process, so the table of
// sharing cases runs in one process; tests/sharing_win32_test.cc runs the program against other
// processes.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/dos_services.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

constexpr uint16_t kSharingViolation = 32;
constexpr uint8_t kCreate = 0xFF;  // stands for the create service in the table below

DosStatus OpenOrCreate(const char* name, uint8_t mode, DosHandle* handle) {
  if (mode == kCreate) return NativeDosCalls().create(name, 0, handle);
  return NativeDosCalls().open(name, mode, handle);
}

struct SharingCase {
  const char* what;
  uint8_t first;   // the open that holds the file
  uint8_t second;  // the open made while it does
  uint16_t error;  // what the second gives
};

TEST(DosServicesWin32Test, SharingBitsDecideWhatASecondOpenMay) {
  ScopedTempDir dir;
  WriteWholeFile("SHARED.DAT", "data");
  const SharingCase cases[] = {
      {"a reader that denies none, while a node writes denying none", 0x41, 0x40, 0},
      {"a writer that denies none, while we read denying none", 0x40, 0x41, 0},
      {"read and write denying none twice", 0x42, 0x42, 0},
      {"compatibility mode lets others read", 0x02, 0x40, 0},
      {"compatibility mode lets others write", 0x02, 0x41, 0},
      {"deny all keeps a reader out", 0x12, 0x40, kSharingViolation},
      {"deny all keeps a writer out", 0x11, 0x41, kSharingViolation},
      {"deny write lets a reader in", 0x20, 0x40, 0},
      {"deny write keeps a writer out", 0x20, 0x41, kSharingViolation},
      {"deny read keeps a reader out", 0x30, 0x40, kSharingViolation},
      {"deny read lets a writer in", 0x31, 0x41, 0},
      {"an open that would deny the holder's write fails", 0x41, 0x20, kSharingViolation},
      {"an open that would deny all fails while another holds it", 0x40, 0x12, kSharingViolation},
      {"a display file being rewritten can be read", kCreate, 0x40, 0},
      {"a display file being appended to can be read", 0x02, 0x40, 0},
      {"a display file read denying none can be rewritten", 0x40, kCreate, 0},
      {"a display file read denying write cannot be rewritten", 0x20, kCreate, kSharingViolation},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(c.what);
    DosHandle first = kNoHandle;
    ASSERT_EQ(OpenOrCreate("SHARED.DAT", c.first, &first).code, 0);
    DosHandle second = kNoHandle;
    EXPECT_EQ(OpenOrCreate("SHARED.DAT", c.second, &second).code, c.error);
    if (c.error == 0) {
      EXPECT_EQ(NativeDosCalls().close(second).code, 0);
    } else {
      EXPECT_EQ(second, kNoHandle);
    }
    EXPECT_EQ(NativeDosCalls().close(first).code, 0);
  }
}

struct ErrorCase {
  const char* what;
  const char* name;
  uint8_t mode;
  uint16_t error;
};

TEST(DosServicesWin32Test, WindowsErrorsAreDosCodes) {
  ScopedTempDir dir;
  std::filesystem::create_directories("HOST");
  WriteWholeFile("HOST/makewild.dat", "m");
  const ErrorCase cases[] = {
      {"missing file", "HOST\\NODEINFO.DAT", 0x40, 2},
      {"missing directory", "NOWHERE\\NODEINFO.DAT", 0x40, 3},
      {"a directory", "HOST", 0x40, 5},
      {"access code 3 does not exist", "HOST\\MAKEWILD.DAT", 0x03, 12},
      {"sharing code 5 does not exist", "HOST\\MAKEWILD.DAT", 0x50, 12},
      {"another case and the other separator", "host/MakeWild.Dat", 0x40, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    DosHandle handle = kNoHandle;
    EXPECT_EQ(NativeDosCalls().open(c.name, c.mode, &handle).code, c.error);
    if (c.error == 0) {
      EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
    }
  }
  DosHandle handle = kNoHandle;
  EXPECT_EQ(NativeDosCalls().create("NOWHERE\\STATS.BBS", 0, &handle).code, 3);
  EXPECT_EQ(handle, kNoHandle);
  uint16_t done = 0;
  char byte = 0;
  EXPECT_EQ(NativeDosCalls().read(5, &byte, 1, &done).code, 6);  // nothing open yet
  EXPECT_EQ(NativeDosCalls().close(5).code, 6);
}

// A device is no file: refused at once, never read from or written into. A file of our own is
// opened and made only as a plain file with one name.
TEST(DosServicesWin32Test, DevicesAreRefusedAndOwnFilesArePlain) {
  ScopedTempDir dir;
  DosHandle handle = kNoHandle;
  // (CON is refused as well, but where no console is attached, as under wine in the tests,
  // Windows already fails to open it.)
  EXPECT_EQ(NativeDosCalls().open("NUL", 0x40, &handle).code, 5);
  EXPECT_EQ(NativeDosCalls().create("NUL", 0, &handle).code, 5);
  EXPECT_EQ(NativeDosCalls().open_own("NUL", 0, false, &handle).code, 5);
  EXPECT_EQ(handle, kNoHandle);
  EXPECT_EQ(NativeDosCalls().open_own("OWN.DAT", 0, false, &handle).code, 2);
  ASSERT_EQ(NativeDosCalls().open_own("OWN.DAT", 0, true, &handle).code, 0);
  uint16_t done = 0;
  EXPECT_EQ(NativeDosCalls().write(handle, "abc", 3, &done).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(NativeDosCalls().open_own("OWN.DAT", 0, true, &handle).code, 5);
  ASSERT_EQ(NativeDosCalls().open_own("OWN.DAT", 0x02, false, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("OWN.DAT"), "abc");
  std::error_code error;
  std::filesystem::create_hard_link("OWN.DAT", "SECOND.DAT", error);
  if (!error) {
    EXPECT_EQ(NativeDosCalls().open_own("SECOND.DAT", 0x02, false, &handle).code, 5);
  }
  DiskRoom room;
  ASSERT_EQ(NativeDosCalls().disk_room(&room).code, 0);
  EXPECT_GT(room.cluster_size, 0u);
  EXPECT_GT(room.free_clusters, 0u);
}

TEST(DosServicesWin32Test, HandlesAreSmallNumbersGivenLowestFirst) {
  ScopedTempDir dir;
  WriteWholeFile("A.DAT", "a");
  std::vector<DosHandle> handles;
  for (;;) {
    DosHandle handle = kNoHandle;
    DosStatus opened = NativeDosCalls().open("A.DAT", 0x40, &handle);
    if (opened.failed()) {
      EXPECT_EQ(opened.code, 4);  // too many open files
      EXPECT_EQ(handle, kNoHandle);
      break;
    }
    handles.push_back(handle);
    ASSERT_LT(handles.size(), 1000u);
  }
  ASSERT_EQ(handles.size(), 250u);  // 5 to 254, as DOS gives a process at most
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 254);
  EXPECT_EQ(NativeDosCalls().close(7).code, 0);
  DosHandle again = kNoHandle;
  EXPECT_EQ(NativeDosCalls().open("A.DAT", 0x40, &again).code, 0);
  EXPECT_EQ(again, 7);
  for (DosHandle handle : handles) EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
}

TEST(DosServicesWin32Test, TransfersKeepTheDosMeaning) {
  ScopedTempDir dir;
  DosHandle handle = kNoHandle;
  ASSERT_EQ(NativeDosCalls().create("T.BBS", 0, &handle).code, 0);
  uint16_t done = 0;
  EXPECT_EQ(NativeDosCalls().write(handle, "0123456789", 10, &done).code, 0);
  EXPECT_EQ(done, 10);
  FilePosition position = 0;
  EXPECT_EQ(NativeDosCalls().seek(handle, SeekOrigin::kEnd, -4, &position).code, 0);
  EXPECT_EQ(position, 6u);
  // Writing zero bytes truncates the file at the current position.
  EXPECT_EQ(NativeDosCalls().write(handle, "", 0, &done).code, 0);
  EXPECT_EQ(NativeDosCalls().seek(handle, SeekOrigin::kStart, 0, &position).code, 0);
  char buffer[16] = {};
  EXPECT_EQ(NativeDosCalls().read(handle, buffer, sizeof buffer, &done).code, 0);
  EXPECT_EQ(std::string(buffer, done), "012345");
  EXPECT_EQ(NativeDosCalls().read(handle, buffer, sizeof buffer, &done).code, 0);
  EXPECT_EQ(done, 0);  // the end of the file
  EXPECT_EQ(NativeDosCalls().seek(handle, SeekOrigin::kCurrent, -100, &position).code, 25);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("T.BBS"), "012345");
}

// As on DOS, a rename never replaces a file, so the tally's replace removes the old one first.
TEST(DosServicesWin32Test, RenameRefusesAnExistingTargetAndRemoveDeletes) {
  ScopedTempDir dir;
  WriteWholeFile("QUORVELN.TMP", "new");
  WriteWholeFile("quorveln.dat", "old");
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 5);
  EXPECT_EQ(ReadWholeFile("QUORVELN.TMP"), "new");
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), "old");
  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 0);
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 0);
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), "new");
  EXPECT_FALSE(FileExists("QUORVELN.TMP"));
  EXPECT_EQ(NativeDosCalls().rename("QUORVELN.TMP", "QUORVELN.DAT").code, 2);
  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 0);
  EXPECT_FALSE(FileExists("QUORVELN.DAT"));
  EXPECT_EQ(NativeDosCalls().remove("QUORVELN.DAT").code, 2);
}

TEST(DosServicesWin32Test, CommitWritesOutFiles) {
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

TEST(DosServicesWin32Test, LockIsGivenBackAtTheClose) {
  ScopedTempDir dir;
  WriteWholeFile("QUORVELN.LCK", "");
  DosHandle first = kNoHandle;
  DosHandle second = kNoHandle;
  ASSERT_EQ(NativeDosCalls().open("QUORVELN.LCK", 0x00, &first).code, 0);
  ASSERT_EQ(NativeDosCalls().open("QUORVELN.LCK", 0x00, &second).code, 0);
  EXPECT_EQ(NativeDosCalls().lock(first).code, 0);
  EXPECT_EQ(NativeDosCalls().close(first).code, 0);
  // This would answer the lock violation if the close had kept the lock.
  EXPECT_EQ(NativeDosCalls().lock(second).code, 0);
  EXPECT_EQ(NativeDosCalls().close(second).code, 0);
}

TEST(DosServicesWin32Test, NamesAreCodePage437) {
  ScopedTempDir dir;
  DosHandle handle = kNoHandle;
  // 0x82 is é and 0x9A is Ü in code page 437.
  ASSERT_EQ(NativeDosCalls().create("\x82T\x9A.BBS", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(L"\u00e9T\u00dc.BBS")));
}

}  // namespace

}  // namespace quorveln
