/*
 * Checks the text NumberForm gives for floats and 16-bit integers, and how Console::PrintNumber
 * places that text on the screen.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "console/screen/number_form.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

TEST(NumberForm, FollowsTheSignDigitsAndTrailingBlankRules) {
  struct Case {
    float value;
    const char* text;
  };
  // Up to seven significant digits print in full and anything else goes to E notation with a
  // signed two-digit exponent. A leading zero before the point is dropped, and a non-negative
  // value gets a blank where the sign would be.
  const Case cases[] = {
      {15, " 15 "},
      {-3, "-3 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {0.5f, " .5 "},
      {2.5f, " 2.5 "},
      {-1, "-1 "},
      {1234567, " 1234567 "},
      {12345678, " 1.234568E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000001f, " 1E-08 "},
      {100000000, " 1E+08 "},
      {0.1f, " .1 "},
      {1.0f / 3, " .3333333 "},
      {2.0f / 3, " .6666667 "},
      {-12.75f, "-12.75 "},
      {10000000, " 1E+07 "},
      {9999999, " 9999999 "},
      // an 8th digit of exactly 5 always rounds up
      {12345665, " 1.234567E+07 "},
      {12345675, " 1.234568E+07 "},
      // rounding carries through the nines
      {1848499.75f, " 1848500 "},
      {7427599.5f, " 7427600 "},
      {16.68099594116211f, " 16.681 "},
      {1.5e38f, " 1.5E+38 "},
      {1e-20f, " 1E-20 "},
      {1.25e-40f, " 1.25E-40 "},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberForm(c.value), c.text) << "value " << c.value;
}

TEST(NumberForm, SixteenBitIntegersReadTheSameAsTheirSinglePrecisionValues) {
  for (std::int16_t v : {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{7},
                         std::int16_t{32767}}) {
    EXPECT_EQ(NumberForm(v), NumberForm(static_cast<float>(v)));
  }
  // -32768 is exact in single precision, so it prints in full with its sign and the trailing
  // blank.
  EXPECT_EQ(NumberForm(std::int16_t{-32768}), "-32768 ");
}

TEST(NumberForm, PrintNumberWritesItAsOneItem) {
  ConsoleMachine m;
  m.con.MoveCursor(1, 1);
  m.con.PrintNumber(7);
  EXPECT_EQ(m.row(1, 1, 3), " 7 ");
  // The three characters of " 7 " fill columns 1 to 3, which leaves the cursor on column 4.
  EXPECT_EQ(m.con.CursorColumn(), 4);
  // the whole form, trailing blank included, counts for the fit rule
  m.con.MoveCursor(2, 78);
  // From column 78 only three columns remain, so the four-character " 15 " moves whole to row 3.
  m.con.PrintNumber(15);
  EXPECT_EQ(m.row(3, 1, 4), " 15 ");
}

}  // namespace
}  // namespace vox::test
