// Which cells a second sweep takes: a window's shadow, and nothing where no colour is narrow on
// enough rows.
#include "console/terminal/tty/narrow_stripe.hpp"

#include <gtest/gtest.h>

#include "console/terminal/tty/typical_walk.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

TEST(NarrowStripe, IsTheShadowDownAWindowsRightSide) {
  const Screen& introduction = TypicalWalkFrames().front().screen;
  const auto stripe = NarrowStripe(&introduction.at(1, 1));
  ASSERT_TRUE(stripe.has_value());
  // The shadow's two columns beside the window, below its top row; the shadow's bottom row is
  // as wide as the window and stays with the rest.
  const Cell& shadow = introduction.at(4, 70);
  int rows = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    int cells = 0;
    for (int c = 1; c <= kScreenColumns; ++c) {
      if (!stripe->test(static_cast<std::size_t>(CellIndex(r, c)))) continue;
      EXPECT_EQ(introduction.at(r, c).attr, shadow.attr) << r << "," << c;
      EXPECT_TRUE(c == 70 || c == 71) << r << "," << c;
      ++cells;
    }
    rows += cells > 0;
  }
  EXPECT_EQ(rows, 15);  // rows 4 to 18: the window is rows 3 to 18
  EXPECT_EQ(stripe->count(), 30u);
}

TEST(NarrowStripe, OnlyWhereAColourIsNarrowOnEnoughRows) {
  struct Case {
    const char* screen;
    int rows;  // rows with a cell of another colour at column 40
    bool found;
  };
  const Case cases[] = {
      {"one colour", 0, false},
      {"a stripe a row too short", kStripeFewestRows - 1, false},
      {"a stripe just long enough", kStripeFewestRows, true},
  };
  for (const Case& k : cases) {
    ConsoleMachine m;
    m.con.SetTextWindow(1, 25);
    m.con.SetColor(15, 1);
    m.con.ClearScreen();
    m.con.SetColor(0, 0);
    for (int r = 1; r <= k.rows; ++r) {
      m.con.MoveCursor(r, 40);
      m.con.PrintText("\xB1");
    }
    EXPECT_EQ(NarrowStripe(&m.screen().at(1, 1)).has_value(), k.found) << k.screen;
  }
}

}  // namespace
}  // namespace vox::test
