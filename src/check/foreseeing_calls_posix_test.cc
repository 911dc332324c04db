// The foreseeing table against the native one on the disk states only Linux has: links, FIFOs,
// names in two letter cases the lookup must choose between, directories that refuse new files,
// one file under two names, the append-only and immutable attributes.

#include "check/foreseeing_calls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/call_script.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Op = ScriptOp;

// Takes a bare pointer with no length, so a file's content here is plain text that ends at its
// first zero byte.
void Write(const std::string& path, const char* bytes) { WriteWholeFile(path, bytes); }

// Each case is a title, a setup that builds the disk state in the directory it is given, and a
// script of DOS calls. The script's order matters: later steps meet what earlier ones wrote,
// removed or renamed.
TEST(ForeseeingCallsPosixTest, AnswersAsTheNativeTableDoes) {
  std::vector<DiskState> cases = {
      {"a read-only file, read-only for root too (wine creates over one)",
       [](const std::string& d) {
         // The file is written before its mode is cut. fs::permissions replaces the whole mode,
         // which leaves 0440 with no write bit for anyone.
         Write(d + "/RO.TXT", "keep");
         fs::permissions(d + "/RO.TXT", fs::perms::owner_read | fs::perms::group_read);
       },
       {{Op::kCreate, "RO.TXT"},
        {Op::kOpen, "RO.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "RO.TXT"},
        {Op::kOpen, "RO.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"a read-only file renamed into place stays read-only; a file opened to write alone reads "
       "nothing",
       [](const std::string& d) {
         Write(d + "/RO.TXT", "keep");
         // The mode belongs to the file and not to its name, so the rename carries 0440 along and
         // the create over NEW.TXT meets a read-only file.
         fs::permissions(d + "/RO.TXT", fs::perms::owner_read | fs::perms::group_read);
         // The script writes three bytes over these three, so the size stays 3 and only the
         // content changes.
         Write(d + "/W.TXT", "old");
       },
       {{Op::kRename, "RO.TXT", "NEW.TXT"},
        {Op::kCreate, "NEW.TXT"},
        {Op::kOpen, "NEW.TXT", "", kOpenReadWriteCompat},
        {Op::kOpen, "W.TXT", "", kAccessWrite},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kOpen, "W.TXT", "", kAccessWrite},
        {Op::kRead},
        {Op::kClose}}},
      {"a file in the way of a directory",
       [](const std::string& d) { Write(d + "/FILE", "x"); },
       {{Op::kCreate, "FILE/NEW.TXT"}, {Op::kOpen, "FILE/NEW.TXT"}}},
      {"a name in two letter cases",
       [](const std::string& d) {
         // Neither name matches Two.TXT exactly, and both match once case is ignored. This needs a
         // case-sensitive file system; elsewhere the second write would land in the first file.
         Write(d + "/two.txt", "a");
         Write(d + "/TWO.txt", "b");
       },
       {{Op::kCreate, "Two.TXT"},
        {Op::kOpen, "Two.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "Two.TXT"}}},
      {"a link that leads nowhere",
       [](const std::string& d) { fs::create_symlink("gone/nowhere", d + "/LINK.TXT"); },
       {{Op::kOpen, "LINK.TXT"}, {Op::kCreate, "LINK.TXT"}}},
      {"a removed name finds its twin in another letter case",
       [](const std::string& d) {
         // The three contents have different lengths (5, 4 and 3 bytes), so a size alone tells
         // which file a name reached. Once T.DAT is removed, t.dat is the remaining match for that
         // name when the rename comes.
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
      {"a FIFO, refused at once rather than waited on",
       [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/PIPE").c_str(), 0666), 0); },
       {{Op::kCreate, "PIPE"}, {Op::kOpen, "PIPE", "", kOpenReadWriteCompat}, {Op::kOpen, "PIPE"}}},
      {"a link to a missing file in an existing directory, made by the create",
       [](const std::string& d) {
         fs::create_directory(d + "/IN");
         // The target is relative to the link's own directory. IN exists but MADE.TXT does not, so
         // a create through the link makes IN/MADE.TXT, which the script then opens by its own
         // name.
         fs::create_symlink("IN/MADE.TXT", d + "/LINK.TXT");
       },
       {{Op::kCreate, "LINK.TXT"},
        {Op::kWrite, "", "made"},
        {Op::kClose},
        {Op::kOpen, "IN/MADE.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"a link to itself and two links in a circle",
       [](const std::string& d) {
         fs::create_symlink("SELF", d + "/SELF");
         // A link can be made before its target exists, so the circle can be closed one link at a
         // time.
         fs::create_symlink("B", d + "/A");
         fs::create_symlink("A", d + "/B");
       },
       {{Op::kCreate, "SELF"}, {Op::kOpen, "A", "", kOpenReadWriteCompat}, {Op::kCreate, "B"}}},
      {"one file under two names, written through one and read through the other",
       [](const std::string& d) {
         Write(d + "/ONE.TXT", "old");
         fs::create_hard_link(d + "/ONE.TXT", d + "/TWO.TXT");
         // SUB is there so that SUB/../ONE.TXT resolves: Linux looks up each part of a path, and a
         // missing SUB would fail the create.
         fs::create_directory(d + "/SUB");
       },
       {{Op::kCreate, "SUB/../ONE.TXT"},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kOpen, "TWO.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "TWO.TXT"}}},
      {"a name a rename moves another file onto, while a second name keeps the old one",
       [](const std::string& d) {
         Write(d + "/OLD.DAT", "old");
         // A hard link shares the file itself, so KEEP.TXT still holds "old" after OLD.DAT is
         // removed and NEW.TMP is renamed onto that name.
         fs::create_hard_link(d + "/OLD.DAT", d + "/KEEP.TXT");
         // A symbolic link follows the name instead, so after the rename it reads "new".
         fs::create_symlink("OLD.DAT", d + "/LINK.TXT");
         Write(d + "/LEFT.TMP", "left");
         // Removing LEFT.TMP and creating it again gives an empty file under that name, while
         // ALSO.TXT keeps the four bytes "left".
         fs::create_hard_link(d + "/LEFT.TMP", d + "/ALSO.TXT");
       },
       {{Op::kCreate, "NEW.TMP"},
        {Op::kWrite, "", "new"},
        {Op::kClose},
        {Op::kRemove, "OLD.DAT"},
        {Op::kRename, "NEW.TMP", "OLD.DAT"},
        {Op::kRemove, "LEFT.TMP"},
        {Op::kCreate, "LEFT.TMP"},
        {Op::kClose},
        {Op::kOpen, "KEEP.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kOpen, "LINK.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kOpen, "ALSO.TXT"},
        {Op::kRead},
        {Op::kClose},
        {Op::kDescribe, "KEEP.TXT"},
        {Op::kDescribe, "OLD.DAT"},
        {Op::kDescribe, "LEFT.TMP"}}},
      {"an immutable file and an append-only one, which refuse root too",
       [](const std::string& d) {
         Write(d + "/FIXED.TXT", "fixed");
         Write(d + "/APPEND.TXT", "append");
         // Both files get their content first, since an immutable file refuses every write. A
         // failed assertion marks the test failed but returns from this lambda only.
         ASSERT_TRUE(SetFixedAttribute(d + "/FIXED.TXT", FixedAttribute::kImmutable));
         // Linux refuses to truncate or remove an append-only file, or to open it for writing
         // without append mode; reading still works.
         ASSERT_TRUE(SetFixedAttribute(d + "/APPEND.TXT", FixedAttribute::kAppendOnly));
       },
       {{Op::kCreate, "FIXED.TXT"},
        {Op::kOpen, "FIXED.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "FIXED.TXT"},
        {Op::kRename, "FIXED.TXT", "MOVED.TXT"},
        {Op::kCreate, "APPEND.TXT"},
        {Op::kOpen, "APPEND.TXT", "", kAccessWrite},
        {Op::kRemove, "APPEND.TXT"},
        {Op::kOpen, "APPEND.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"an append-only directory, which takes new names but gives none up",
       [](const std::string& d) {
         fs::create_directory(d + "/KEEP");
         Write(d + "/KEEP/IN.TXT", "in");
         // The attribute binds the directory's entries, so even NEW.TXT, which the script itself
         // creates there, cannot be renamed afterwards.
         ASSERT_TRUE(SetFixedAttribute(d + "/KEEP", FixedAttribute::kAppendOnly));
       },
       {{Op::kRemove, "KEEP/IN.TXT"},
        {Op::kRename, "KEEP/IN.TXT", "KEEP/OUT.TXT"},
        {Op::kCreate, "KEEP/NEW.TXT"},
        {Op::kClose},
        {Op::kRename, "KEEP/NEW.TXT", "KEEP/NEWER.TXT"}}},
  };
  // Root writes into any directory; a sysop's account is bound by its bits.
  if (geteuid() != 0) {
    cases.push_back(
        {"a directory that takes no new file",
         [](const std::string& d) {
           fs::create_directory(d + "/SHUT");
           Write(d + "/SHUT/IN.TXT", "in");
           // Set last, because IN.TXT could not be made without the write bit. Read and execute
           // still let names be looked up, and opening IN.TXT for writing depends on that file's
           // own mode.
           fs::permissions(d + "/SHUT", fs::perms::owner_read | fs::perms::owner_exec);
         },
         {{Op::kCreate, "SHUT/NEW.TXT"}, {Op::kOpen, "SHUT/IN.TXT", "", kOpenReadWriteCompat}}});
  }
  ScopedTempDir temp;
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectForeseenAsNative(temp.path, static_cast<int>(i), cases[i]);
  }
  // Must run before `temp` goes out of scope: immutable and append-only entries cannot be deleted
  // while they keep their attributes.
  ClearFixedAttributes(temp.path);
}

}  // namespace

}  // namespace quorveln
