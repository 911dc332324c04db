#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorveln {

namespace {

struct CommandLineCase {
  std::vector<const char*> words;  // after the program's name
  ProgramRequest hosted;           // on Linux and Windows
  ProgramRequest dos;
};

constexpr ProgramRequest kRun = ProgramRequest::kRun;
constexpr ProgramRequest kHelp = ProgramRequest::kHelp;
constexpr ProgramRequest kVersion = ProgramRequest::kVersion;
constexpr ProgramRequest kCheck = ProgramRequest::kCheck;
constexpr ProgramRequest kUsage = ProgramRequest::kUsageError;
constexpr ProgramRequest kUnknown = ProgramRequest::kUnknownFlag;

TEST(ReadCommandLineTest, FlagsAloneAreReadAndWhatLooksLikeOneIsRefused) {
  const CommandLineCase cases[] = {
      {{}, kRun, kRun},
      {{"--help"}, kHelp, kHelp},
      {{"--version"}, kVersion, kVersion},
      {{"--check"}, kCheck, kCheck},
      {{"--check", "3"}, kUsage, kUsage},
      {{"--help", "now"}, kUsage, kUsage},
      {{"--version", "--help"}, kUsage, kUsage},
      {{"-h"}, kHelp, kHelp},
      {{"-?"}, kHelp, kHelp},
      {{"/?"}, kHelp, kHelp},
      {{"-h", "x"}, kUsage, kUsage},
      // DOS's switches start with "/", in any letter case; elsewhere they are mistyped flags.
      {{"/CHECK"}, kUnknown, kCheck},
      {{"/check"}, kUnknown, kCheck},
      {{"/Version"}, kUnknown, kVersion},
      {{"/h"}, kUnknown, kHelp},
      {{"/HELP"}, kUnknown, kHelp},
      {{"/CHECK", "3"}, kUnknown, kUsage},
      {{"/CHECKS"}, kUnknown, kUnknown},
      {{"/version:2"}, kUnknown, kUnknown},
      // Near misses of a flag are refused and never start a real run.
      {{"--HELP"}, kUnknown, kUnknown},
      {{"--chek"}, kUnknown, kUnknown},
      {{"--help="}, kUnknown, kUnknown},
      {{"--versions", "x"}, kUnknown, kUnknown},
      {{"-"}, kUnknown, kUnknown},
      // Dashes pasted from a web page: em dash, en dash, minus sign, fullwidth hyphen-minus.
      {{"\xE2\x80\x94"
        "check"},
       kUnknown,
       kUnknown},
      {{"\xE2\x80\x93\xE2\x80\x93"
        "check"},
       kUnknown,
       kUnknown},
      {{"\xE2\x88\x92"
        "h"},
       kUnknown,
       kUnknown},
      {{"\xEF\xBC\x8D"
        "h"},
       kUnknown,
       kUnknown},
      // Windows' en and em dash; in code page 437 the same bytes are the letters u-circumflex and
      // u-grave, which may begin a batch file's word.
      {{"\x97"
        "check"},
       kUnknown,
       kRun},
      {{"\x96"
        "help"},
       kUnknown,
       kRun},
      // Words a host's batch file may pass start the normal run.
      {{"3"}, kRun, kRun},
      {{"check"}, kRun, kRun},
      {{"/x"}, kRun, kRun},
      {{"/HOST"}, kRun, kRun},
      {{"/CHEK"}, kRun, kRun},
      {{"\xE2\x80\x9C"
        "quoted\xE2\x80\x9D"},
       kRun,
       kRun},
      {{"NODE3", "--help"}, kRun, kRun},
      {{""}, kRun, kRun},
  };
  for (const CommandLineCase& c : cases) {
    std::vector<const char*> argv = {"quorveln"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    std::string shown;
    for (const char* word : c.words) shown += std::string(" [") + word + "]";
    int argc = static_cast<int>(argv.size());
    EXPECT_EQ(ReadCommandLine(argc, argv.data(), kHostedCommandLine), c.hosted) << shown;
    EXPECT_EQ(ReadCommandLine(argc, argv.data(), kDosCommandLine), c.dos) << "DOS" << shown;
  }
}

}  // namespace

}  // namespace quorveln
