/*
 * Checks path translation and description on Linux against real files, since the lookup reads
 * actual directories. The fixture builds a small tree in a temporary directory, which is also the
 * current one, and maps drive C: to its drive_c. The same file can therefore be reached through
 * the drive, by a relative path or from the root. Two tests walk tables of paths; the others try
 * one absolute path and the native open and create.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_services.h"
#include "testing/test_environment.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

class DosPathTest : public ::testing::Test {
 protected:
  // Directory names and makewild.dat are lower case on disk, so the upper-case paths below find
  // them only through the lookup that ignores case.
  void SetUp() override {
    std::filesystem::create_directories("drive_c/host/disp");
    WriteWholeFile("drive_c/host/makewild.dat", "m");
    // Asked for as amb.DAT, both of these match when case is ignored and neither matches exactly,
    // so the name is ambiguous.
    WriteWholeFile("drive_c/host/Amb.dat", "1");
    WriteWholeFile("drive_c/host/AMB.DAT", "2");
    WriteWholeFile("drive_c/host/both.cfg", "lower");
    WriteWholeFile("drive_c/host/BOTH.CFG", "upper");
  }

  ScopedTempDir dir;
  // Must stay below dir: members are built in order of declaration, and this initializer reads
  // dir.path.
  ScopedEnvironment drives{
      EnvironmentMap{{"QUORVELN_DRIVE_C", dir.path + "/drive_c"}}};  // D: unmapped
};

struct PathCase {
  const char* dos_path;
  uint16_t error;
  const char* native_under_temp;  // expected path relative to the temporary directory
};

TEST_F(DosPathTest, ResolvesDrivesSeparatorsAndCase) {
  // C:\NOPE\STATS.BBS gives 0 because names that match nothing are kept as written, leaving the
  // failure to the open. C:HOST, with no separator after the colon, still starts at the drive's
  // mapped directory. A name of only spaces gives 2 in last place and 3 before it.
  const PathCase cases[] = {
      {"C:\\HOST\\MAKEWILD.DAT", 0, "drive_c/host/makewild.dat"},
      {"c:/host/makewild.dat", 0, "drive_c/host/makewild.dat"},
      {"C:HOST\\MAKEWILD.DAT", 0, "drive_c/host/makewild.dat"},
      {"C:\\HOST\\DISP\\STATS.BBS", 0, "drive_c/host/disp/STATS.BBS"},
      {"C:\\NOPE\\STATS.BBS", 0, "drive_c/NOPE/STATS.BBS"},
      {"DRIVE_C\\HOST\\MAKEWILD.DAT", 0, "drive_c/host/makewild.dat"},
      {"C:\\HOST\\BOTH.CFG", 0, "drive_c/host/BOTH.CFG"},
      {"C:\\HOST\\both.cfg", 0, "drive_c/host/both.cfg"},
      {"C:\\HOST\\amb.DAT", 2, ""},
      // DOS drops trailing spaces from a name; a name made only of spaces is not a name.
      {"C:\\HOST\\MAKEWILD.DAT   ", 0, "drive_c/host/makewild.dat"},
      {"C:\\HOST  \\DISP \\STATS.BBS ", 0, "drive_c/host/disp/STATS.BBS"},
      {"C:\\HOST\\   ", 2, ""},
      {"C:\\   \\STATS.BBS", 3, ""},
      {"D:\\HOST\\MAKEWILD.DAT", 3, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_path);
    std::string native;
    uint16_t error = TranslateDosPath(c.dos_path, &native);
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      std::string expected = c.native_under_temp;
      // Without a drive or a leading separator the base is empty, so the result stays relative to
      // the current directory.
      if (std::string_view(c.dos_path).starts_with("DRIVE_C")) {
        EXPECT_EQ(native, expected);
      } else {
        EXPECT_EQ(native, dir.path + "/" + expected);
      }
    }
  }
}

TEST_F(DosPathTest, AbsoluteLinuxPathStartsAtTheRoot) {
  std::string native;
  std::string upper = dir.path + "/DRIVE_C/HOST/MAKEWILD.DAT";
  ASSERT_EQ(TranslateDosPath(upper.c_str(), &native), 0);
  EXPECT_EQ(native, dir.path + "/drive_c/host/makewild.dat");
}

TEST_F(DosPathTest, OpenKeepsTheDosMeaningOfErrors) {
  DosHandle handle = kNoHandle;
  // Translation returns 0 for this path and the next, so the difference between 2 and 3 arises in
  // the open itself.
  EXPECT_EQ(NativeDosCalls().open("C:\\HOST\\NODEINFO.DAT", 0, &handle).code, 2);
  EXPECT_EQ(NativeDosCalls().open("C:\\MISSING\\NODEINFO.DAT", 0, &handle).code, 3);
  EXPECT_EQ(NativeDosCalls().open("D:\\NODEINFO.DAT", 0, &handle).code, 3);
  EXPECT_EQ(NativeDosCalls().create("C:\\MISSING\\STATS.BBS", 0, &handle).code, 3);
  // The separator at the end leaves the directory itself as what is opened, and only plain files
  // may be.
  EXPECT_EQ(NativeDosCalls().open("C:\\HOST\\", 0, &handle).code, 5);
  // Nothing in disp matches yet, so the new file takes the lower-case name as written.
  ASSERT_EQ(NativeDosCalls().create("c:\\host\\disp\\stats.bbs", 0, &handle).code, 0);
  EXPECT_EQ(NativeDosCalls().close(handle).code, 0);
  EXPECT_TRUE(FileExists("drive_c/host/disp/stats.bbs"));
}

struct DescribeCase {
  const char* dos_path;
  DosPathFinding finding;
  const char* name;
  uint64_t size;
  bool writable;
};

// --check tells the sysop why a path finds nothing, not only that it finds nothing.
TEST_F(DosPathTest, DescribesWhatBecomesOfAPath) {
  // Names in this directory can be looked up, but its owner cannot add files to it.
  std::filesystem::create_directories("drive_c/locked");
  std::filesystem::permissions(
      "drive_c/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const DescribeCase cases[] = {
      {"C:\\HOST\\MAKEWILD.DAT", DosPathFinding::kFound, "", 1, true},
      {"C:\\HOST\\DISP\\STATS.BBS", DosPathFinding::kNotFound, "", 0, true},
      {"C:\\NOPE\\STATS.BBS", DosPathFinding::kNoDirectory, "", 0, false},
      {"C:\\HOST\\amb.DAT", DosPathFinding::kAmbiguous, "amb.DAT", 0, false},
      {"D:\\HOST\\MAKEWILD.DAT", DosPathFinding::kUnmappedDrive, "QUORVELN_DRIVE_D", 0, false},
      {"C:\\HOST\\   ", DosPathFinding::kNoName, "", 0, false},
      {"", DosPathFinding::kNoName, "", 0, false},
  };
  for (const DescribeCase& c : cases) {
    SCOPED_TRACE(c.dos_path);
    DosPathReport report;
    (void)NativeDosCalls().describe(c.dos_path, &report);
    EXPECT_EQ(report.finding, c.finding);
    EXPECT_EQ(report.name, c.name);
    EXPECT_EQ(report.size, c.size);
    EXPECT_EQ(report.writable, c.writable);
    std::string native;
    // Both calls share one lookup, so the errors must agree; for the missing NOPE directory both
    // are 0, and only the finding tells.
    EXPECT_EQ(report.error, TranslateDosPath(c.dos_path, &native));
  }
  // Root may write anywhere; a sysop's account is limited by the directory's own bits.
  if (geteuid() != 0) {
    DosPathReport locked;
    (void)NativeDosCalls().describe("C:\\LOCKED\\STATS.BBS", &locked);
    EXPECT_FALSE(locked.writable);
  }
  std::filesystem::permissions("drive_c/locked", std::filesystem::perms::owner_all);
}

}  // namespace

}  // namespace quorveln
