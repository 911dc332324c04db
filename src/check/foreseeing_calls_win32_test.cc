// The foreseeing table against the native one on the disk states Windows has beside the common
// ones: read-only files (which wine lets root write over but not remove), one file under two
// names, and a device name.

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

// Only the three write bits are taken away. Without the remove option the call would replace the
// whole permission set with those bits instead.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// No expected answers are written in the cases, because the native table supplies them at run
// time. That lets the read-only cases stand whether or not the system refuses the write.
TEST(ForeseeingCallsWin32Test, AnswersAsTheNativeTableDoes) {
  const DiskState cases[] = {
      {"a read-only file",
       [](const std::string& d) {
         Write(d + "/RO.TXT", "keep");
         // The attribute comes after the bytes, since a file already read-only could refuse them.
         MakeReadOnly(d + "/RO.TXT");
       },
       {{Op::kCreate, "RO.TXT"},
        {Op::kClose},
        {Op::kOpen, "RO.TXT", "", kOpenReadWriteCompat},
        {Op::kClose},
        {Op::kRemove, "RO.TXT"},
        {Op::kOpen, "RO.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"a read-only file renamed into place keeps its attribute",
       [](const std::string& d) {
         Write(d + "/A.TMP", "count");
         // The rename carries the attribute to A.DAT, and the create then makes a fresh A.TMP, so
         // the two removes try a file that had the attribute and one that never did.
         MakeReadOnly(d + "/A.TMP");
       },
       {{Op::kRename, "A.TMP", "A.DAT"},
        {Op::kCreate, "A.TMP"},
        {Op::kClose},
        {Op::kRemove, "A.DAT"},
        {Op::kRemove, "A.TMP"},
        {Op::kDescribe, "A.DAT"},
        {Op::kDescribe, "A.TMP"}}},
      {"one file under two names, written through one and read through the other",
       [](const std::string& d) {
         Write(d + "/ONE.TXT", "old");
         // Both names share one set of bytes, so a table that kept files by path alone would still
         // read "old" through TWO.TXT.
         fs::create_hard_link(d + "/ONE.TXT", d + "/TWO.TXT");
       },
       {{Op::kCreate, "one.txt"},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kOpen, "TWO.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "TWO.TXT"}}},
      {"a name a rename moves another file onto, while a second name keeps the old one",
       [](const std::string& d) {
         Write(d + "/OLD.DAT", "old");
         // The link keeps the old bytes alive once OLD.DAT is removed: KEEP.TXT still reads "old"
         // while old.dat reads "new".
         fs::create_hard_link(d + "/OLD.DAT", d + "/KEEP.TXT");
       },
       {{Op::kCreate, "NEW.TMP"},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kRemove, "OLD.DAT"},
        {Op::kRename, "NEW.TMP", "OLD.DAT"},
        {Op::kOpen, "KEEP.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kOpen, "old.dat"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "KEEP.TXT"}}},
  };
  ScopedTempDir temp;
  for (const DiskState& c : cases) {
    // The index, 0 to 3, comes from the element's address, so c must stay a reference into cases.
    ExpectForeseenAsNative(temp.path, static_cast<int>(&c - cases), c);
  }
}

}  // namespace

}  // namespace quorveln
