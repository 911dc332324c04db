/*
 * Runs ReadCommandLine over a table of command lines and compares the request for each. The cases
 * cover a flag alone, a flag with more words, near misses, and words that must leave the normal
 * run alone.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorveln {

namespace {

// The words leave out the program's name, so an empty list stands for a start without arguments.
struct CommandLineCase {
  std::vector<const char*> words;  // after the program's name
  ProgramRequest request;
};

TEST(ReadCommandLineTest, FlagsAloneAreReadAndWhatLooksLikeOneIsRefused) {
  const CommandLineCase cases[] = {
      {{}, ProgramRequest::kRun},
      {{"--help"}, ProgramRequest::kHelp},
      {{"--version"}, ProgramRequest::kVersion},
      {{"--check"}, ProgramRequest::kCheck},
      {{"--check", "3"}, ProgramRequest::kUsageError},
      {{"--help", "now"}, ProgramRequest::kUsageError},
      {{"--version", "--help"}, ProgramRequest::kUsageError},
      {{"-h"}, ProgramRequest::kHelp},
      {{"-?"}, ProgramRequest::kHelp},
      {{"/?"}, ProgramRequest::kHelp},
      {{"-h", "x"}, ProgramRequest::kUsageError},
      // Near misses of a flag are refused and never start a real run.
      {{"--HELP"}, ProgramRequest::kUnknownFlag},
      {{"--chek"}, ProgramRequest::kUnknownFlag},
      {{"--help="}, ProgramRequest::kUnknownFlag},
      {{"--versions", "x"}, ProgramRequest::kUnknownFlag},
      {{"-"}, ProgramRequest::kUnknownFlag},
      // Words a host's batch file may pass start the normal run.
      {{"3"}, ProgramRequest::kRun},
      {{"check"}, ProgramRequest::kRun},
      {{"/x"}, ProgramRequest::kRun},
      {{"NODE3", "--help"}, ProgramRequest::kRun},
      {{""}, ProgramRequest::kRun},
  };
  for (const CommandLineCase& c : cases) {
    // The name takes argv[0], so the words begin at argv[1], where ReadCommandLine looks.
    std::vector<const char*> argv = {"quorveln"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    // Brackets keep the words apart in a failure message and make an empty word visible as [].
    std::string shown;
    for (const char* word : c.words) shown += std::string(" [") + word + "]";
    EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), c.request) << shown;
  }
}

}  // namespace

}  // namespace quorveln
