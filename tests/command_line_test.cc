// The sysop's flags on the built program: they print and exit without touching the directory
// they are run in, and any other command line starts the normal run that the host starts. The
// output of --check is tested in check_host_posix_test.cc.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

// Returns every file under `dir`, by its path relative to `dir`, with its bytes.
std::map<std::string, std::string> DirectoryContents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).generic_string();
    files[name] = entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : "(directory)";
  }
  return files;
}

// Sets up a working host with files from earlier runs, so that a run would change several of
// them.
void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("host/"));
  WriteWholeFile(dir + "/host/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog({true}));
  WriteWholeFile(dir + "/QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"}));
  WriteWholeFile(dir + "/QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  WriteWholeFile(dir + "/TOTALS.BBS", "an earlier bulletin\r\n");
}

ProgramResult RunQuorvelnIn(const std::string& dir, const std::vector<std::string>& arguments) {
  return RunProgram(QUORVELN_BINARY, arguments, dir, {{"WCNODEID", "3"}});
}

struct FlagCase {
  std::vector<std::string> arguments;
  int exit_code;
  const char* output_start;  // standard output begins so
  const char* error_start;   // standard error begins so
};

TEST(CommandLineTest, FlagsPrintAndLeaveTheDirectoryAsItWas) {
  const FlagCase cases[] = {
      {{"--help"}, 0, "usage: quorveln [--check | --help | --version]", ""},
      {{"--version"}, 0, "quorveln 1.20", ""},
      {{"--check"}, 0, "quorveln --check in ", ""},
      {{"--help", "more"}, 2, "", "quorveln: --help takes no arguments"},
      {{"--check", "more"}, 2, "", "quorveln: --check takes no arguments"},
      {{"-?"}, 0, "usage: quorveln [--check | --help | --version]", ""},
      {{"--chek"}, 2, "", "quorveln: unknown flag --chek"},
      // An em dash pasted from a web page (Windows passes it on in its own code page), and DOS's
      // own switch on Linux.
      {{"\u2014check"}, 2, "", "quorveln: unknown flag "},
      {{"/CHECK"}, 2, "", "quorveln: unknown flag /CHECK"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " ..." : ""));
    ScopedTempDir dir;
    LayOutHost(dir.path);
    std::map<std::string, std::string> before = DirectoryContents(dir.path);
    ProgramResult result = RunQuorvelnIn(dir.path, c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.standard_error;
    EXPECT_EQ(result.standard_output.rfind(c.output_start, 0), 0u) << result.standard_output;
    EXPECT_EQ(result.standard_error.rfind(c.error_start, 0), 0u) << result.standard_error;
    EXPECT_EQ(DirectoryContents(dir.path), before);
  }
}

TEST(CommandLineTest, VersionIsOneLine) {
  ScopedTempDir dir;
  std::string output = RunQuorvelnIn(dir.path, {"--version"}).standard_output;
  EXPECT_TRUE(output == "quorveln 1.20\n" || output == "quorveln 1.20\r\n") << output;
}

// A host's batch file may pass words of its own, including a near miss of a flag; the run then
// writes exactly what a run without arguments writes.
TEST(CommandLineTest, AnyOtherCommandLineIsTheRunAsAlways) {
  ScopedTempDir plain;
  LayOutHost(plain.path);
  ASSERT_EQ(RunQuorvelnIn(plain.path, {}).exit_code, 0);
  std::map<std::string, std::string> expected = DirectoryContents(plain.path);
  ASSERT_NE(expected.at("QUORVELN.DAT"), MakeTallyRecord(6, CurrentMonth()));

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"3", "--help"}, {"check"}, {"/x"}}) {
    SCOPED_TRACE(arguments[0]);
    ScopedTempDir dir;
    LayOutHost(dir.path);
    ProgramResult result = RunQuorvelnIn(dir.path, arguments);
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(DirectoryContents(dir.path), expected);
  }
}

}  // namespace

}  // namespace quorveln
