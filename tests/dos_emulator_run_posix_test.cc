// Whole runs on a host laid out the way a DOS emulator on Linux keeps it: drive C: is a Linux
// directory, file names on disk are in lower case, and the paths in the configuration and the
// host's records are DOS paths.

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <vector>

#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

const std::string kTestData = QUORVELN_TESTDATA;

std::string Golden(const std::string& name) { return ReadWholeFile(kTestData + "/" + name); }

class DosEmulatorRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("drive_c/host/disp");
    std::filesystem::create_directories("out");
    std::filesystem::create_directories("node");
    WriteWholeFile("drive_c/host/makewild.dat", MakeHostConfigRecord("C:\\HOST\\"));
    WriteWholeFile("drive_c/host/nodeinfo.dat", MakeHostStatsRecord(WorkedExampleStatistics()));
    WriteWholeFile("drive_c/host/activity.003", MakeActivityLog({true}));
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    WriteWholeFile("node/quorveln.dat",
                   MakeTallyRecord(6, static_cast<uint16_t>(local.tm_mon + 1)));
    WriteConfig("C:\\HOST\\", "C:\\HOST\\", "C:\\HOST\\DISP\\STATS.BBS",
                dir.path + "/out/period.bbs");
  }

  void WriteConfig(const std::string& host_dir, const std::string& activity_dir,
                   const std::string& path1, const std::string& path2) {
    WriteWholeFile("node/quorveln.cfg",
                   CrLfLines({"THE BOARD", "Daily", host_dir, activity_dir, path1, path2}));
  }

  ProgramResult Run() {
    return RunProgram(QUORVELN_BINARY, {}, dir.path + "/node",
                      {{"WCNODEID", "3"}, {"QUORVELN_DRIVE_C", dir.path + "/drive_c"}});
  }

  std::string LogMessage() {
    std::string log = ReadWholeFile("node/QUORVELN.ERR");
    size_t start = log.find("\r\n") + 2;
    return log.substr(start, log.find("\r\n", start) - start);
  }

  // Returns the names in node/ that belong to the tally, whatever their case.
  std::vector<std::string> TallyFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("node")) {
      std::string name = entry.path().filename().string();
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper == "QUORVELN.DAT" || upper == "QUORVELN.TMP") names.push_back(name);
    }
    return names;
  }

  ScopedTempDir dir;
};

TEST_F(DosEmulatorRunTest, FindsTheHostsFilesWhateverTheirCase) {
  ProgramResult result = Run();
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;
  EXPECT_EQ(ReadWholeFile("drive_c/host/disp/STATS.BBS"), Golden("totals_the_board.bbs"));
  // A plain Linux path, upper-cased when it was read, still finds its directories.
  EXPECT_EQ(ReadWholeFile("out/PERIOD.BBS"), Golden("period_daily.bbs"));
  // The tally stored under its lower-case name is the one the count continues from; the
  // replace recreates it under the name as written, and no second tally is left next to it.
  EXPECT_EQ(TallyFiles(), (std::vector<std::string>{"QUORVELN.DAT"}));
  EXPECT_EQ(ReadWholeFile("node/QUORVELN.DAT").substr(0, 2), std::string("\x07\x00", 2));
}

TEST_F(DosEmulatorRunTest, UnmappedDriveAndMissingDirectoryNameThePathAsStored) {
  WriteWholeFile("drive_c/host/makewild.dat", MakeHostConfigRecord("D:\\HOST\\"));
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_EQ(LogMessage(), "     * D:\\HOST\\NODEINFO.DAT not found.");

  std::filesystem::remove("node/QUORVELN.ERR");
  WriteConfig("C:\\NOPE\\", "C:\\HOST\\", "C:\\HOST\\DISP\\STATS.BBS", "P.BBS");
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_EQ(LogMessage(), "     * C:\\NOPE\\MAKEWILD.DAT not found.");
}

TEST_F(DosEmulatorRunTest, NamesThatDifferOnlyInCaseAreNotGuessedAt) {
  std::filesystem::rename("drive_c/host/activity.003", "drive_c/host/Activity.003");
  WriteWholeFile("drive_c/host/activity.003", MakeActivityLog({false}));
  // Two entries match ACTIVITY.003 if case is ignored, and neither matches exactly.
  ASSERT_EQ(Run().exit_code, 0);
  EXPECT_EQ(LogMessage(), "     * Error reading C:\\HOST\\ACTIVITY.003.");

  // An exact match takes precedence over the others.
  std::filesystem::remove("node/QUORVELN.ERR");
  WriteWholeFile("drive_c/host/ACTIVITY.003", MakeActivityLog({true}));
  ProgramResult result = Run();
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;
  EXPECT_FALSE(FileExists("node/QUORVELN.ERR"));
  EXPECT_EQ(TallyFiles(), (std::vector<std::string>{"QUORVELN.DAT"}));
  EXPECT_EQ(ReadWholeFile("node/QUORVELN.DAT").substr(0, 2), std::string("\x07\x00", 2));
}

}  // namespace

}  // namespace quorveln
