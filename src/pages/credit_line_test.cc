#include "pages/credit_line.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace quorveln {

namespace {

std::string WithoutColorCodes(const std::string& text) {
  return std::regex_replace(text, std::regex("@..@"), "");
}

TEST(ComposeCreditTextTest, FillsFortyTwoColumnsWithTheMakerInFixedColours) {
  const char kBacks[] = {'0', '1', '7'};
  for (char back : kBacks) {
    SCOPED_TRACE(back);
    std::string credit = ComposeCreditText(back);
    std::string b(1, back);
    EXPECT_EQ(static_cast<int>(WithoutColorCodes(credit).size()), kCreditTextColumns);
    // Capitals are light red, the letters after them (and the space before the next word)
    // light blue; the notice before the name keeps the product name's yellow.
    EXPECT_EQ(credit, " (c) 2026, written by @" + b + "C@H@" + b + "9@arrow @" + b + "C@L@" + b +
                          "9@ane @" + b + "C@S@" + b + "9@oftware");
  }
}

}  // namespace

}  // namespace quorveln
