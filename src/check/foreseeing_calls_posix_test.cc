// The foreseeing table against the native one: each disk state is laid out twice, the same
// calls are made on one copy through the native table and on the other through the foreseeing
// table, and every answer, every byte read back and every describe must agree, while the
// foreseen copy stays as it was.

#include "check/foreseeing_calls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

enum class Op {
  kOpen,
  kCreate,
  kWrite,
  kTruncate,
  kRead,
  kClose,
  kLock,
  kRename,
  kRemove,
  kDescribe
};

struct Step {
  Op op;
  const char* name = "";   // open, create, rename's old name, remove, describe
  const char* other = "";  // rename: the new name; write: the bytes
  uint8_t mode = kOpenReadCompat;
};

struct DiskCase {
  const char* what;
  std::function<void(const std::string& dir)> lay_out;
  std::vector<Step> steps;
  bool as_root_differs = false;  // the case needs an account that the directory's bits bind
};

std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).generic_string();
    files[name] = entry.is_symlink()        ? "(link)"
                  : entry.is_regular_file() ? ReadWholeFile(entry.path().string())
                                            : "(other)";
  }
  return files;
}

// Makes the steps on the installed table in `dir` and returns what each answered.
std::vector<std::string> Answers(const std::string& dir, const std::vector<Step>& steps) {
  std::vector<std::string> answers;
  DosHandle handle = kNoHandle;
  for (const Step& step : steps) {
    std::string name = dir + "/" + step.name;
    std::string other = dir + "/" + step.other;
    std::string answer;
    uint16_t code = 0;
    switch (step.op) {
      case Op::kOpen:
        code = Dos().open(name.c_str(), step.mode, &handle).code;
        break;
      case Op::kCreate:
        code = Dos().create(name.c_str(), 0, &handle).code;
        break;
      case Op::kWrite: {
        uint16_t done = 0;
        code =
            Dos().write(handle, step.other, static_cast<uint16_t>(strlen(step.other)), &done).code;
        answer = " wrote " + std::to_string(done);
        break;
      }
      case Op::kTruncate: {
        uint16_t done = 0;
        FilePosition at = 0;
        code = Dos().seek(handle, SeekOrigin::kStart, 1, &at).code;
        if (code == 0) code = Dos().write(handle, "", 0, &done).code;
        break;
      }
      case Op::kRead: {
        FilePosition at = 0;
        code = Dos().seek(handle, SeekOrigin::kStart, 0, &at).code;
        char buffer[64] = {};
        uint16_t done = 0;
        if (code == 0) code = Dos().read(handle, buffer, sizeof buffer, &done).code;
        answer = " read \"" + std::string(buffer, done) + "\"";
        break;
      }
      case Op::kClose:
        code = Dos().close(handle).code;
        handle = kNoHandle;
        break;
      case Op::kLock:
        code = Dos().lock(handle).code;
        break;
      case Op::kRename:
        code = Dos().rename(name.c_str(), other.c_str()).code;
        break;
      case Op::kRemove:
        code = Dos().remove(name.c_str()).code;
        break;
      case Op::kDescribe: {
        DosPathReport report;
        code = Dos().describe(name.c_str(), &report).code;
        answer = " finding " + std::to_string(static_cast<int>(report.finding)) + " size " +
                 std::to_string(report.size) + (report.is_directory ? " directory" : "");
        break;
      }
    }
    answers.push_back(std::to_string(code) + answer);
  }
  if (handle != kNoHandle) (void)Dos().close(handle);
  return answers;
}

void Write(const std::string& path, const char* bytes) { WriteWholeFile(path, bytes); }

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
}

TEST(ForeseeingDosTest, AnswersAsTheNativeTableDoes) {
  const DiskCase cases[] = {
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
      {"a file in the way of a directory",
       [](const std::string& d) { Write(d + "/FILE", "x"); },
       {{Op::kCreate, "FILE/NEW.TXT"}, {Op::kOpen, "FILE/NEW.TXT"}}},
      {"a read-only file, read-only for root too",
       [](const std::string& d) {
         Write(d + "/RO.TXT", "keep");
         MakeReadOnly(d + "/RO.TXT");
       },
       {{Op::kCreate, "RO.TXT"},
        {Op::kOpen, "RO.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "RO.TXT"},
        {Op::kOpen, "RO.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"a name in two letter cases",
       [](const std::string& d) {
         Write(d + "/two.txt", "a");
         Write(d + "/TWO.txt", "b");
       },
       {{Op::kCreate, "Two.TXT"},
        {Op::kOpen, "Two.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "Two.TXT"}}},
      {"a name found in another letter case",
       [](const std::string& d) { Write(d + "/lower.txt", "low"); },
       {{Op::kOpen, "LOWER.TXT", "", kOpenReadWriteCompat},
        {Op::kWrite, "", "UP"},
        {Op::kClose},
        {Op::kOpen, "lower.txt"},
        {Op::kRead},
        {Op::kClose}}},
      {"a link that leads nowhere",
       [](const std::string& d) { fs::create_symlink("gone/nowhere", d + "/LINK.TXT"); },
       {{Op::kOpen, "LINK.TXT"}, {Op::kCreate, "LINK.TXT"}}},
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
      {"a removed name finds its twin in another letter case",
       [](const std::string& d) {
         Write(d + "/T.DAT", "exact");
         Write(d + "/t.dat", "twin");
         Write(d + "/T.TMP", "new");
       },
       {{Op::kRemove, "T.DAT"},
        {Op::kRename, "T.TMP", "T.DAT"},
        {Op::kOpen, "T.DAT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "T.DAT"}}},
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
      {"a directory that takes no new file",
       [](const std::string& d) {
         fs::create_directory(d + "/SHUT");
         Write(d + "/SHUT/IN.TXT", "in");
         fs::permissions(d + "/SHUT", fs::perms::owner_read | fs::perms::owner_exec);
       },
       {{Op::kCreate, "SHUT/NEW.TXT"}, {Op::kOpen, "SHUT/IN.TXT", "", kOpenReadWriteCompat}},
       true},
  };
  ScopedTempDir temp;
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_root_differs && geteuid() == 0) continue;
    std::string native_dir = temp.path + "/native-" + std::to_string(&c - cases);
    std::string foreseen_dir = temp.path + "/foreseen-" + std::to_string(&c - cases);
    for (const std::string& dir : {native_dir, foreseen_dir}) {
      fs::create_directory(dir);
      if (c.lay_out) c.lay_out(dir);
    }
    std::vector<std::string> native = Answers(native_dir, c.steps);
    std::map<std::string, std::string> before = Contents(foreseen_dir);
    ForeseeingDos overlay;
    std::vector<std::string> foreseen;
    {
      ScopedForeseeingDos installed(overlay, NativeDosCalls());
      foreseen = Answers(foreseen_dir, c.steps);
    }
    EXPECT_EQ(foreseen, native);
    EXPECT_EQ(Contents(foreseen_dir), before) << "the foreseeing table changed the disk";
    std::error_code ignored;
    fs::permissions(native_dir + "/SHUT", fs::perms::owner_all, ignored);
    fs::permissions(foreseen_dir + "/SHUT", fs::perms::owner_all, ignored);
  }
}

// A full disk shows as a short write, counted against the free space the table was given.
TEST(ForeseeingDosTest, AFullDiskIsAShortWrite) {
  ScopedTempDir temp;
  ForeseeingDos overlay;
  overlay.room.cluster_size = 1;
  overlay.room.free_clusters = 5;
  ScopedForeseeingDos installed(overlay, NativeDosCalls());
  DosHandle handle = kNoHandle;
  ASSERT_EQ(Dos().create("FULL.TXT", 0, &handle).code, 0);
  uint16_t done = 0;
  EXPECT_EQ(Dos().write(handle, "abcd", 4, &done).code, 0);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(Dos().write(handle, "efgh", 4, &done).code, 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Dos().close(handle).code, 0);
  EXPECT_FALSE(FileExists("FULL.TXT"));
  ASSERT_EQ(overlay.files.size(), 1u);
  EXPECT_EQ(overlay.files[0].bytes, "abcde");
}

// A FIFO or a device where the run writes a file is refused at once with access denied, never
// waited on: the native open is to answer so too, and this case joins the table above then.
TEST(ForeseeingDosTest, RefusesToWriteWhatIsNoPlainFile) {
  ScopedTempDir temp;
  ASSERT_EQ(mkfifo("PIPE", 0666), 0);
  ForeseeingDos overlay;
  ScopedForeseeingDos installed(overlay, NativeDosCalls());
  DosHandle handle = kNoHandle;
  EXPECT_EQ(Dos().create("PIPE", 0, &handle).code, kDosAccessDenied);
  EXPECT_EQ(Dos().open("PIPE", kOpenReadWriteCompat, &handle).code, kDosAccessDenied);
  EXPECT_EQ(Dos().open("/dev/null", kOpenReadWriteCompat, &handle).code, kDosAccessDenied);
}

}  // namespace

}  // namespace quorveln
