/*
 * Tests PickColor, which draws a colour sample at the cursor and the colour names on the row
 * below, steps two float values with arrow keys, then blanks both areas. The fixture puts the
 * cursor at row 20, column 40, so the sample is at columns 40–44 of row 20 and the names at
 * columns 40–64 of row 21. Keys queued with keys() are read in order. lastKey() marks the terminal
 * idle first, so shownRow and shownAttr read the screen recorded while the picker waited, whereas
 * m.row and m.attr read the console after it returned.
 */
#include "panelkit/color_picker.hpp"

#include <gtest/gtest.h>

#include "machine.hpp"

namespace vox::test {
namespace {

struct Picker : ::testing::Test {
  ConsoleMachine m;
  // Foreground 14 on background 1 gives the sample attribute 0x1E (1 × 16 + 14).
  float foreground = 14, background = 1;

  void SetUp() override {
    m.con.SetTextWindow(1, 25);
    m.con.MoveCursor(20, 40);
  }
  void keys(std::initializer_list<Key> list) {
    for (Key k : list) m.terminal.press(k);
  }
  // A last key that comes only after the picker has shown itself.
  void lastKey(Key k) {
    m.terminal.idle();
    m.terminal.press(k);
  }
  // The screen as the picker showed it while it waited for its last key.
  std::string shownRow(int row, int from, int to) {
    return RowGlyphs(m.terminal.shown(), row, from, to);
  }
  std::uint8_t shownAttr(int row, int column) { return m.terminal.shown().at(row, column).attr; }
};

TEST_F(Picker, ShowsTheSampleAndTheNamesThenBlanksThem) {
  lastKey(Key::Char(kEnter));
  PickColor(m.con, foreground, background);
  EXPECT_EQ(shownRow(20, 40, 44), "░▓█▓░");
  EXPECT_EQ(shownAttr(20, 40), 0x1E);
  EXPECT_EQ(shownRow(21, 40, 64), "YELLOW ON DARK BLUE      ");
  EXPECT_EQ(shownAttr(21, 40), 0x0F);
  // finished: both areas blank in white on black, cursor two rows below
  EXPECT_EQ(m.row(20, 40, 44), "     ");
  EXPECT_EQ(m.row(21, 40, 64), std::string(25, ' '));
  EXPECT_EQ(m.attr(20, 40), 0x0F);
  EXPECT_EQ(m.screen().attribute(), 0x0F);
  EXPECT_EQ(m.con.CursorRow(), 22);
  EXPECT_EQ(m.con.CursorColumn(), 1);
}

TEST_F(Picker, TheLongestNameLineIs25Cells) {
  foreground = 10;
  background = 7;
  lastKey(Key::Char(kEnter));
  PickColor(m.con, foreground, background);
  EXPECT_EQ(shownRow(21, 40, 64), "LIGHT GREEN ON LIGHT GREY");
}

TEST_F(Picker, ArrowsChangeTheValuesAndStopAtTheLimits) {
  foreground = 15;
  background = 7;
  // From 15 on 7: Up is held at 15, Right is held at 7, Down gives 14, and the two Lefts give 5.
  // The foreground tops out at 15 and the background at 7.
  keys({Key::Extended(scan::kUp), Key::Extended(scan::kRight), Key::Extended(scan::kDown),
        Key::Extended(scan::kLeft), Key::Extended(scan::kLeft), Key::Char(kEsc)});
  PickColor(m.con, foreground, background);
  EXPECT_EQ(foreground, 14);
  EXPECT_EQ(background, 5);
  foreground = 0;
  background = 0;
  keys({Key::Extended(scan::kDown), Key::Extended(scan::kLeft), Key::Char(kEnter)});
  m.con.MoveCursor(20, 40);
  PickColor(m.con, foreground, background);
  EXPECT_EQ(foreground, 0);
  EXPECT_EQ(background, 0);
}

TEST_F(Picker, ValuesOutsideTheRangesAreClampedAtOnce) {
  foreground = 20;
  background = -3;
  keys({Key::Char(kEsc)});
  PickColor(m.con, foreground, background);
  EXPECT_EQ(foreground, 15);
  EXPECT_EQ(background, 0);
}

TEST_F(Picker, AltFunctionKeysActAsArrowsAndOtherKeysAreIgnored) {
  foreground = 5;
  background = 3;
  // From 5 on 3: two Ups and one Down leave foreground 6, and one Left and two Rights leave
  // background 4.
  keys({Key::Extended(104), Key::Extended(104),  // Alt+F1: up
        Key::Extended(107),                      // Alt+F4: left
        Key::Extended(112),                      // Alt+F9: down
        Key::Extended(109), Key::Extended(109),  // Alt+F6: right
        Key::Char('h'), Key::Char('1'), Key::Extended(scan::kF1), Key::Char(kTab),
        Key::Char(kEnter)});
  PickColor(m.con, foreground, background);
  EXPECT_EQ(foreground, 6);
  EXPECT_EQ(background, 4);
}

TEST_F(Picker, ANumberThatIsNotWholeHasNoName) {
  foreground = 3.5f;
  background = 2;
  lastKey(Key::Char(kEnter));
  PickColor(m.con, foreground, background);
  // With no foreground name, the line holds only the background name, padded to the 25 cells.
  EXPECT_EQ(shownRow(21, 40, 64), "DARK GREEN" + std::string(15, ' '));
  EXPECT_EQ(shownAttr(20, 40), 0x24);  // 3.5 rounds to 4 where it is used
}

}  // namespace
}  // namespace vox::test
