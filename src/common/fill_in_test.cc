#include "common/fill_in.h"

#include <gtest/gtest.h>

namespace quorveln {
namespace {

// One line per case, so a failing row names its fault.
TEST(FillInTest, FillsEachHoleInOrder) {
  EXPECT_EQ(FillIn("no holes", {"unused"}), "no holes");
  EXPECT_EQ(FillIn("{}", {"whole"}), "whole");
  EXPECT_EQ(FillIn("{} at both ends {}", {"a", "b"}), "a at both ends b");
  EXPECT_EQ(FillIn("{}{}", {"side", " by side"}), "side by side");
  EXPECT_EQ(FillIn("{} and {} and {}", {"one"}), "one and  and ");
  EXPECT_EQ(FillIn("a { b } c {x} {", {"unused"}), "a { b } c {x} {");
  EXPECT_EQ(FillIn("[{}]", {std::string_view("\0\n", 2)}), std::string("[\0\n]", 4));
  EXPECT_EQ(FillIn("{}", {std::string(300, 'x')}), std::string(300, 'x'));
}

}  // namespace
}  // namespace quorveln
