// The foreseeing table against the native one on the disk states only Linux has: links, FIFOs,
// names in two letter cases the lookup must choose between, directories that refuse new files.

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

void Write(const std::string& path, const char* bytes) { WriteWholeFile(path, bytes); }

// Each case holds a title, a function that lays out the directory passed to it, and the calls to
// make there in order. The layout must depend on that directory alone, as it is laid out once per
// table.
TEST(ForeseeingDosPosixTest, AnswersAsTheNativeTableDoes) {
  // A vector, not an array, because one more case is added below when the run is not root.
  std::vector<DiskState> cases = {
      {"a read-only file, read-only for root too (wine creates over one)",
       [](const std::string& d) {
         Write(d + "/RO.TXT", "keep");
         // This comes after the write, which the new mode would refuse to an ordinary user. The
         // mode is replaced, not added to, and becomes 0440.
         fs::permissions(d + "/RO.TXT", fs::perms::owner_read | fs::perms::group_read);
       },
       {{Op::kCreate, "RO.TXT"},
        {Op::kOpen, "RO.TXT", "", kOpenReadWriteCompat},
        {Op::kRemove, "RO.TXT"},
        {Op::kOpen, "RO.TXT"},
        {Op::kRead},
        {Op::kClose}}},
      {"a file in the way of a directory",
       [](const std::string& d) { Write(d + "/FILE", "x"); },
       {{Op::kCreate, "FILE/NEW.TXT"}, {Op::kOpen, "FILE/NEW.TXT"}}},
      {"a name in two letter cases",
       [](const std::string& d) {
         // Both names differ from Two.TXT in letter case alone and neither matches exactly, so no
         // call has an exact name to prefer.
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
         // Once T.DAT is removed, t.dat is the one name left that matches it, so the rename meets
         // the twin. The three contents differ, so the read shows which file was reached.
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
  };
  // Root writes into any directory; a sysop's account is bound by its bits.
  if (geteuid() != 0) {
    cases.push_back(
        {"a directory that takes no new file",
         [](const std::string& d) {
           fs::create_directory(d + "/SHUT");
           Write(d + "/SHUT/IN.TXT", "in");
           // The mode becomes 0500, set last because IN.TXT could not be created under it. Search
           // permission stays, so IN.TXT can still be reached, and opening an existing file for
           // writing does not need a writable directory.
           fs::permissions(d + "/SHUT", fs::perms::owner_read | fs::perms::owner_exec);
         },
         {{Op::kCreate, "SHUT/NEW.TXT"}, {Op::kOpen, "SHUT/IN.TXT", "", kOpenReadWriteCompat}}});
  }
  ScopedTempDir temp;
  for (size_t i = 0; i < cases.size(); ++i) {
    // The cases share one temporary directory, and the index tells them apart.
    ExpectForeseenAsNative(temp.path, static_cast<int>(i), cases[i]);
  }
}

}  // namespace

}  // namespace quorveln
