/*
 * Turns the splitter's pointer array back into strings, so that each case compares one whole word
 * list, with the program's name first.
 */
#include "dos_runtime/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorveln {

namespace {

std::vector<std::string> Split(const std::string& tail, int length) {
  char name[] = "QUORVELN";
  ProgramArguments args;
  SplitCommandTail(reinterpret_cast<const uint8_t*>(tail.data()), length, name, &args);
  std::vector<std::string> words;
  for (int i = 0; i < args.count; ++i) words.push_back(args.values[i]);
  // Checked for every case; with a full array this is values[32], the extra slot past
  // kMaxArguments.
  EXPECT_EQ(args.values[args.count], nullptr);
  return words;
}

std::vector<std::string> Split(const std::string& tail) {
  return Split(tail, static_cast<int>(tail.size()));
}

TEST(CommandTail, SplitsAtBlanksUpToTheCarriageReturn) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {"QUORVELN"}},
      {"\r", {"QUORVELN"}},
      {" --help\r", {"QUORVELN", "--help"}},
      {"  a  b\tc \r", {"QUORVELN", "a", "b", "c"}},
      {" --version\rjunk after the end", {"QUORVELN", "--version"}},
      {" word-without-end", {"QUORVELN", "word-without-end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.tail), c.words) << c.tail;
}

TEST(CommandTail, KeepsToTheLengthByteAndTheLimits) {
  // A length of 4 covers only " abc", so the second word is never read.
  EXPECT_EQ(Split(" abc def", 4), (std::vector<std::string>{"QUORVELN", "abc"}));
  // The longest tail DOS can hold: 127 bytes of one-letter words, more words than are kept.
  std::string many;
  while (many.size() < 127) many += " x";
  // The loop stops at 128 bytes; the cut leaves 63 words and a blank, of which 31 fit after the
  // program's name.
  many.resize(127);
  std::vector<std::string> words = Split(many + "\r");
  EXPECT_EQ(words.size(), static_cast<size_t>(kMaxArguments));
  // One word of 127 bytes arrives whole; a length byte above 127 is not trusted.
  std::string word(130, 'w');
  // No carriage return here, so only the cap on the length ends the word.
  EXPECT_EQ(Split(word), (std::vector<std::string>{"QUORVELN", std::string(127, 'w')}));
}

}  // namespace

}  // namespace quorveln
