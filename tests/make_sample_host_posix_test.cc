// tools/make_sample_host.py's command line: --help prints the usage and lays out nothing, and a
// directory name that starts with "-", the slip of an option, is refused, so no host is ever
// laid out under a name such as "--help".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

std::string SampleHostScript() {
  return (std::filesystem::path(QUORVELN_TESTDATA).parent_path().parent_path() / "tools" /
          "make_sample_host.py")
      .string();
}

bool IsEmptyDirectory(const std::string& path) {
  return std::filesystem::is_empty(std::filesystem::path(path));
}

TEST(MakeSampleHostTest, HelpAndOptionLikeNamesLayOutNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* output_start;  // standard output begins so
    const char* error_has;     // standard error holds this
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: make_sample_host.py DIR\n", ""},
      {{"-h"}, 0, "usage: make_sample_host.py DIR\n", ""},
      {{"--", "--help"}, 2, "", "--help: a directory name that starts with - is"},
      {{"--", "-"}, 2, "", "-: a directory name that starts with - is"},
      {{"--hlep"}, 2, "", "usage: make_sample_host.py DIR"},
      {{}, 2, "", "usage: make_sample_host.py DIR"},
      {{"A", "B"}, 2, "", "usage: make_sample_host.py DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.back());
    ScopedTempDir dir;
    ProgramResult result = RunProgram(SampleHostScript(), c.arguments, dir.path, {});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.standard_error;
    EXPECT_EQ(result.standard_output.rfind(c.output_start, 0), 0u) << result.standard_output;
    EXPECT_NE(result.standard_error.find(c.error_has), std::string::npos) << result.standard_error;
    EXPECT_TRUE(IsEmptyDirectory(dir.path));
  }
}

TEST(MakeSampleHostTest, ADirectoryNameLaysOutTheHost) {
  ScopedTempDir dir;
  ProgramResult result = RunProgram(SampleHostScript(), {"HOSTDIR"}, dir.path, {});
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  for (const char* file :
       {"QUORVELN.CFG", "HOST/MAKEWILD.DAT", "HOST/NODEINFO.DAT", "LOGS/ACTIVITY.002"}) {
    EXPECT_TRUE(FileExists(dir.path + "/HOSTDIR/" + file)) << file;
  }
}

}  // namespace

}  // namespace quorveln
