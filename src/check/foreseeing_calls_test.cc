// The foreseeing table against the native one, on disk states every system has: each state is
// laid out twice, the same calls are made on one copy through the native table and on the other
// through the foreseeing table, and every answer, every byte read back and every describe must
// agree, while the foreseen copy stays as it was.

#include "check/foreseeing_calls.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/call_script.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Op = ScriptOp;

void Write(const std::string& path, const char* bytes) { WriteWholeFile(path, bytes); }

TEST(ForeseeingCallsTest, AnswersAsTheNativeTableDoes) {
  const DiskState cases[] = {
      {"a new file, written and read back",
       nullptr,
       {{Op::kCreate, "NEW.TXT"},
        {Op::kWrite, "", "abc"},
        {Op::kClose},
        {Op::kOpen, "NEW.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "NEW.TXT"}}},
      {"a file cut by a create and by a zero-byte write",
       [](const std::string& d) { Write(d + "/OLD.TXT", "old bytes"); },
       {{Op::kOpen, "OLD.TXT", "", kOpenReadWriteCompat},
        {Op::kTruncate},
        {Op::kRead},
        {Op::kClose},
        {Op::kCreate, "OLD.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "OLD.TXT"}}},
      {"a missing directory on the way",
       nullptr,
       {{Op::kCreate, "NODIR/NEW.TXT"},
        {Op::kOpen, "NODIR/NEW.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "NODIR/NEW.TXT"},
        {Op::kRename, "NODIR/A", "B"}}},
      {"a missing file",
       nullptr,
       {{Op::kOpen, "NONE.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "NONE.TXT"},
        {Op::kRename, "NONE.TXT", "OTHER.TXT"}}},
      {"a directory where a file is wanted",
       [](const std::string& d) { fs::create_directory(d + "/DIR"); },
       {{Op::kCreate, "DIR"},
        {Op::kOpen, "DIR", "", kOpenReadWriteCompat},
        {Op::kOpen, "DIR"},
        {Op::kRemove, "DIR"}}},
      {"a name found in another letter case",
       [](const std::string& d) { Write(d + "/lower.txt", "low"); },
       {{Op::kOpen, "LOWER.TXT", "", kOpenReadWriteCompat},
        {Op::kWrite, "", "UP"},
        {Op::kClose},
        {Op::kOpen, "lower.txt"},
        {Op::kRead},
        {Op::kClose}}},
      {"a rename never replaces, and the replace of the tally",
       [](const std::string& d) {
         Write(d + "/A.DAT", "old");
         Write(d + "/A.TMP", "new");
       },
       {{Op::kRename, "A.TMP", "A.DAT"},
        {Op::kRemove, "A.DAT"},
        {Op::kRemove, "A.DAT"},
        {Op::kRename, "A.TMP", "A.DAT"},
        {Op::kOpen, "A.DAT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kOpen, "A.TMP"},
        {Op::kDescribe, "A.TMP"},
        {Op::kDescribe, "A.DAT"}}},
      {"one file by two spellings, on the disk and made by the run",
       [](const std::string& d) {
         fs::create_directory(d + "/SUB");
         Write(d + "/OLD.TXT", "old");
       },
       {{Op::kCreate, "SUB/../OLD.TXT"},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kOpen, "OLD.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kCreate, "NEW.TXT"},
        {Op::kWrite, "", "made"},
        {Op::kClose},
        {Op::kOpen, "SUB/../NEW.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "SUB/../NEW.TXT"}}},
      {"a lock on a new lock file",
       nullptr,
       {{Op::kOpen, "Q.LCK"},
        {Op::kCreate, "Q.LCK"},
        {Op::kLock},
        {Op::kClose},
        {Op::kOpen, "Q.LCK"},
        {Op::kLock},
        {Op::kClose}}},
      {"an append to the end",
       [](const std::string& d) { Write(d + "/LOG.TXT", "one\r\n"); },
       {{Op::kOpen, "LOG.TXT", "", kOpenReadWriteCompat},
        {Op::kRead},
        {Op::kWrite, "", "two"},
        {Op::kClose},
        {Op::kOpen, "LOG.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "LOG.TXT"}}},
  };
  ScopedTempDir temp;
  for (const DiskState& c : cases) {
    ExpectForeseenAsNative(temp.path, static_cast<int>(&c - cases), c);
  }
}

// A full disk shows as a short write, counted in clusters against the room the table was given.
TEST(ForeseeingCallsTest, AFullDiskIsAShortWrite) {
  ScopedTempDir temp;
  ForeseeingCalls foreseeing;
  foreseeing.room.cluster_size = 1;
  foreseeing.room.free_clusters = 5;
  ScopedForeseeingCalls installed(foreseeing, NativeDosCalls());
  DosHandle handle = kNoHandle;
  ASSERT_EQ(Dos().create("FULL.TXT", 0, &handle).code, 0);
  uint16_t done = 0;
  EXPECT_EQ(Dos().write(handle, "abcd", 4, &done).code, 0);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(Dos().write(handle, "efgh", 4, &done).code, 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Dos().close(handle).code, 0);
  EXPECT_FALSE(FileExists("FULL.TXT"));
  ASSERT_EQ(foreseeing.files.size(), 1u);
  EXPECT_EQ(foreseeing.files[0].bytes, "abcde");
  DiskRoom room;
  ASSERT_EQ(Dos().disk_room(&room).code, 0);
  EXPECT_EQ(room.free_clusters, 0u);
}

// An append keeps only what it adds: the disk's bytes stay on the disk until the run reads or
// writes over them, and then read back as the disk holds them.
TEST(ForeseeingCallsTest, AnAppendKeepsOnlyWhatItAdds) {
  ScopedTempDir temp;
  std::string old_bytes;
  for (int i = 0; i < 10000; ++i) old_bytes += static_cast<char>('a' + i % 23);
  WriteWholeFile("LOG.TXT", old_bytes);
  ForeseeingCalls foreseeing;
  ScopedForeseeingCalls installed(foreseeing, NativeDosCalls());
  DosHandle handle = kNoHandle;
  ASSERT_EQ(Dos().open("LOG.TXT", kOpenReadWriteCompat, &handle).code, 0);
  FilePosition at = 0;
  ASSERT_EQ(Dos().seek(handle, SeekOrigin::kEnd, 0, &at).code, 0);
  uint16_t done = 0;
  ASSERT_EQ(Dos().write(handle, "entry", 5, &done).code, 0);
  ASSERT_EQ(foreseeing.files.size(), 1u);
  const ForeseenFile& log = foreseeing.files[0];
  EXPECT_EQ(log.kept, 10000u);
  EXPECT_EQ(log.bytes, "entry");
  EXPECT_EQ(SizeAtEnd(log), 10005u);
  EXPECT_FALSE(BytesUnchanged(foreseeing, log));

  // A read across the end of the disk's bytes, then one from the start, past the first block.
  char buffer[8] = {};
  ASSERT_EQ(Dos().seek(handle, SeekOrigin::kStart, 9998, &at).code, 0);
  ASSERT_EQ(Dos().read(handle, buffer, sizeof buffer, &done).code, 0);
  EXPECT_EQ(std::string(buffer, done), old_bytes.substr(9998) + "entry");
  std::string whole(10005, '\0');
  ASSERT_EQ(Dos().seek(handle, SeekOrigin::kStart, 0, &at).code, 0);
  ASSERT_EQ(Dos().read(handle, whole.data(), 10005, &done).code, 0);
  EXPECT_EQ(whole.substr(0, done), old_bytes + "entry");

  // Cut back to the disk's size, the file is as the disk holds it.
  ASSERT_EQ(Dos().seek(handle, SeekOrigin::kStart, 10000, &at).code, 0);
  ASSERT_EQ(Dos().write(handle, "", 0, &done).code, 0);
  EXPECT_TRUE(BytesUnchanged(foreseeing, log));
  EXPECT_EQ(Dos().close(handle).code, 0);
  EXPECT_EQ(ReadWholeFile("LOG.TXT"), old_bytes);
}

}  // namespace

}  // namespace quorveln
