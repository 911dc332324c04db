/*
 * Checks the Windows translation, first as plain text and then against files. The first test needs
 * no files, because a missing file or directory changes only the finding and leaves the error at
 * 0. The second describes relative paths in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_path.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

struct PathCase {
  const char* dos_path;
  uint16_t error;
  const char* native;
};

TEST(DosPathWin32Test, PathsGoAsWrittenBarTrailingSpaces) {
  // Empty parts between separators are kept, so the double separator before SERVER survives. A
  // part of only spaces is an error instead: 2 when it is last, 3 when another part follows.
  const PathCase cases[] = {
      {"C:\\HOST\\MAKEWILD.DAT", 0, "C:\\HOST\\MAKEWILD.DAT"},
      {"c:host/nodeinfo.dat", 0, "c:host/nodeinfo.dat"},
      {"\\\\SERVER\\BBS\\STATS.BBS", 0, "\\\\SERVER\\BBS\\STATS.BBS"},
      {"C:\\HOST\\", 0, "C:\\HOST\\"},
      {"TOTALS.BBS   ", 0, "TOTALS.BBS"},
      {"C:\\HOST  \\DISP \\STATS.BBS ", 0, "C:\\HOST\\DISP\\STATS.BBS"},
      {"   ", 2, ""},
      {"C:\\   \\STATS.BBS", 3, ""},
      {"", 2, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_path);
    std::string native;
    EXPECT_EQ(TranslateDosPath(c.dos_path, &native), c.error);
    if (c.error == 0) {
      EXPECT_EQ(native, c.native);
    }
  }
}

struct DescribeCase {
  const char* dos_path;
  DosPathFinding finding;
  uint64_t size;
  bool is_directory;
};

// What --check reports about a path; Windows itself finds names in any letter case.
TEST(DosPathWin32Test, DescribesWhatBecomesOfAPath) {
  // Comes before the files are made, because their names are relative to the current directory.
  ScopedTempDir dir;
  std::filesystem::create_directories("HOST");
  WriteWholeFile("HOST/MAKEWILD.DAT", "12345");
  const DescribeCase cases[] = {
      {"HOST\\MAKEWILD.DAT", DosPathFinding::kFound, 5, false},
      {"host/makewild.dat   ", DosPathFinding::kFound, 5, false},
      {"HOST", DosPathFinding::kFound, 0, true},
      {"HOST\\STATS.BBS", DosPathFinding::kNotFound, 0, false},
      {"STATS.BBS", DosPathFinding::kNotFound, 0, false},
      {"NOPE\\STATS.BBS", DosPathFinding::kNoDirectory, 0, false},
      {"", DosPathFinding::kNoName, 0, false},
  };
  for (const DescribeCase& c : cases) {
    SCOPED_TRACE(c.dos_path);
    DosPathReport report;
    (void)NativeDosCalls().describe(c.dos_path, &report);
    EXPECT_EQ(report.finding, c.finding);
    EXPECT_EQ(report.size, c.size);
    EXPECT_EQ(report.is_directory, c.is_directory);
    // A missing file counts as writable once its directory exists; with no directory or no name
    // the flag stays false.
    EXPECT_EQ(report.writable,
              c.finding == DosPathFinding::kFound || c.finding == DosPathFinding::kNotFound);
  }
  EXPECT_FALSE(CurrentDirectory().empty());
}

}  // namespace

}  // namespace quorveln
