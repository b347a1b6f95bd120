// The printing rules: wrap, fit, line ends, scrolling and control codes, driven through the
// console as the screens use it.
#include <gtest/gtest.h>

#include "machine.hpp"

namespace vox::test {
namespace {

// Each test gets a fresh machine; con refers to the console inside it.
struct ScreenRules : ::testing::Test {
  ConsoleMachine m;
  Console& con = m.con;
};

TEST_F(ScreenRules, StartsWithWindowOneToTwentyFourGreyOnBlackAndHiddenCursor) {
  EXPECT_EQ(m.screen().windowTop(), 1);
  EXPECT_EQ(m.screen().windowBottom(), 24);
  EXPECT_EQ(m.screen().attribute(), 0x07);
  EXPECT_FALSE(m.screen().cursorVisible());
  EXPECT_EQ(con.CursorRow(), 1);
  EXPECT_EQ(con.CursorColumn(), 1);
}

// The 80 blanks fill row 25 exactly, so the wrap stays pending and nothing scrolls, although the
// reported column is already 1.
TEST_F(ScreenRules, EightyBlanksOnRow25LeaveAWrapPendingWithoutScrolling) {
  con.SetTextWindow(1, 25);
  con.MoveCursor(1, 1);
  con.PrintText("top");
  con.MoveCursor(25, 1);
  con.PrintText(std::string(80, ' '));
  EXPECT_EQ(m.row(1, 1, 3), "top");
  EXPECT_EQ(con.CursorRow(), 25);
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_TRUE(m.screen().wrapPending());
}

// The pending wrap and the line end together make one scroll, so the x's rise from row 25 to row
// 24.
TEST_F(ScreenRules, EightyCharactersWithLineEndOnRow25ScrollOnce) {
  con.SetTextWindow(1, 25);
  con.MoveCursor(2, 1);
  con.PrintText("second");
  con.MoveCursor(25, 1);
  con.PrintText(std::string(80, 'x'), true);
  EXPECT_EQ(m.row(1, 1, 6), "second");
  EXPECT_EQ(m.row(24), std::string(80, 'x'));
  EXPECT_EQ(m.row(25), std::string(80, ' '));
  EXPECT_EQ(con.CursorRow(), 25);
}

// From column 75 only six columns remain, so all eight letters start row 11 and row 10's tail
// stays blank.
TEST_F(ScreenRules, ATextThatDoesNotFitMovesWholeToTheNextLine) {
  con.MoveCursor(10, 75);
  con.PrintText("ABCDEFGH");
  EXPECT_EQ(m.row(10, 75, 80), "      ");
  EXPECT_EQ(m.row(11, 1, 8), "ABCDEFGH");
}

// Eight letters from column 73 end exactly at 80; the host cursor stays there while CursorRow and
// CursorColumn already report the next line.
TEST_F(ScreenRules, ATextEndingInColumn80StaysAndTheNextCharacterWraps) {
  con.MoveCursor(10, 73);
  con.PrintText("ABCDEFGH");
  EXPECT_EQ(m.row(10, 73, 80), "ABCDEFGH");
  EXPECT_EQ(m.screen().hostCursorColumn(), 80);
  EXPECT_EQ(con.CursorRow(), 11);
  EXPECT_EQ(con.CursorColumn(), 1);
  con.PrintText("I");
  EXPECT_EQ(m.row(11, 1, 1), "I");
}

TEST_F(ScreenRules, AFullLineAndItsLineEndAdvanceOneRowOnly) {
  con.MoveCursor(5, 1);
  con.PrintText(std::string(80, 'a'), true);
  EXPECT_EQ(con.CursorRow(), 6);
  EXPECT_EQ(con.CursorColumn(), 1);
}

// A text of 82 characters cannot fit on any line, so it starts at column 1 of the next row and
// wraps after 80.
TEST_F(ScreenRules, ATextLongerThanALineStartsAtColumnOneAndWrapsEvery80) {
  con.MoveCursor(3, 40);
  con.PrintText(std::string(80, 'a') + "bc");
  EXPECT_EQ(m.row(3, 40, 80), std::string(41, ' '));
  EXPECT_EQ(m.row(4), std::string(80, 'a'));
  EXPECT_EQ(m.row(5, 1, 2), "bc");
}

TEST_F(ScreenRules, AnEmptyTextWritesNothingAndStartsNoLine) {
  con.MoveCursor(10, 80);
  con.PrintText("x");
  con.PrintText("");
  EXPECT_TRUE(m.screen().wrapPending());
  EXPECT_EQ(m.screen().cursorRow(), 10);
}

// 2.5 and 14.5 round to 2 and 14, while 3.5 rounds to 4; a nullopt row keeps the current row.
TEST_F(ScreenRules, MoveCursorRoundsHalfToEvenAndEndsAPendingWrap) {
  con.MoveCursor(2.5, 14.5);
  EXPECT_EQ(con.CursorRow(), 2);
  EXPECT_EQ(con.CursorColumn(), 14);
  con.MoveCursor(3.5, 73);
  EXPECT_EQ(con.CursorRow(), 4);
  con.PrintText("12345678");
  con.MoveCursor(std::nullopt, 5);
  EXPECT_FALSE(m.screen().wrapPending());
  EXPECT_EQ(con.CursorRow(), 4);
  EXPECT_EQ(con.CursorColumn(), 5);
}

// Row 25 lies outside the default window of rows 1 to 24, so its line end scrolls the window
// ("first" is lost) and puts the cursor on row 24.
TEST_F(ScreenRules, Row25OutsideTheDefaultWindowScrollsTheWindowOnALineEnd) {
  con.MoveCursor(1, 1);
  con.PrintText("first");
  con.MoveCursor(2, 1);
  con.PrintText("second");
  con.MoveCursor(25, 1);
  con.PrintText("status", true);
  EXPECT_EQ(m.row(1, 1, 6), "second");
  EXPECT_EQ(m.row(25, 1, 6), "status");
  EXPECT_EQ(con.CursorRow(), 24);
}

// With the window on rows 5 to 10, the line end on row 10 drops E, lifts F to G and the z, and
// blanks row 10, while D on row 4 and K on row 11 stay.
TEST_F(ScreenRules, ScrollingMovesOnlyTheWindowsRows) {
  con.SetTextWindow(1, 25);
  for (int r = 1; r <= 25; ++r) {
    con.MoveCursor(r, 1);
    con.PrintText(std::string(1, static_cast<char>('A' + r - 1)));
  }
  con.SetTextWindow(5, 10);
  con.MoveCursor(10, 1);
  con.PrintText("z", true);
  EXPECT_EQ(m.row(4, 1, 1), "D");
  EXPECT_EQ(m.row(5, 1, 1), "F");
  EXPECT_EQ(m.row(9, 1, 1), "z");
  EXPECT_EQ(m.row(10, 1, 1), " ");
  EXPECT_EQ(m.row(11, 1, 1), "K");
}

TEST_F(ScreenRules, AWindowOfOneRowIsClearedByALineEnd) {
  con.SetTextWindow(7, 7);
  con.PrintText("gone", true);
  EXPECT_EQ(m.row(7, 1, 4), "    ");
  EXPECT_EQ(con.CursorRow(), 7);
}

TEST_F(ScreenRules, ClearScreenBlanksTheWindowInTheCurrentColoursOnly) {
  con.MoveCursor(25, 1);
  con.PrintText("keep");
  con.SetColor(15, 1);
  con.ClearScreen();
  EXPECT_EQ(m.row(1), std::string(80, ' '));
  EXPECT_EQ(m.attr(24, 80), 0x1F);
  EXPECT_EQ(m.row(25, 1, 4), "keep");
  EXPECT_EQ(m.attr(25, 1), 0x07);
}

// Foreground 30 means blink plus 14, and background 9 folds to 1, which gives 0x80|0x10|0x0E =
// 0x9E; background 2 then makes 0xAE.
TEST_F(ScreenRules, ColoursMakeTheAttributeWithBlinkAndFoldedBackground) {
  con.SetColor(30, 9);
  con.MoveCursor(1, 1);
  con.PrintText("y");
  EXPECT_EQ(m.attr(1, 1), 0x9E);
  con.SetColor(std::nullopt, 2);  // the foreground is kept
  EXPECT_EQ(m.screen().attribute(), 0xAE);
  con.SetColor(std::nullopt, std::nullopt, 3);
  EXPECT_EQ(m.screen().borderColor(), 3);
}

TEST_F(ScreenRules, TabWritesBlanksToTheNextStopAtLeastOne) {
  struct Case {
    int column;
    int after;
  };
  // Stops are every 8 columns from 1, and a tab already on a stop still moves to the next one;
  // from 73 it reaches 81, the position past column 80.
  for (Case c : {Case{1, 9}, Case{8, 9}, Case{9, 17}, Case{72, 73}, Case{73, 81}, Case{76, 81}}) {
    con.MoveCursor(3, c.column);
    con.PrintText("\t");
    EXPECT_EQ(m.screen().cursorColumn(), c.after) << "from column " << c.column;
  }
}

TEST_F(ScreenRules, ControlCodesMoveTheCursorInsideTheWindowWithoutScrolling) {
  con.SetTextWindow(3, 5);
  struct Case {
    int row, column;
    char code;
    int wantRow, wantColumn;
  };
  // Codes 28 to 31 move right, left, up and down, and 11 goes to the window's top-left. Right and
  // left cross row ends inside the window, but no code moves past the window's first or last row.
  const Case cases[] = {
      {4, 80, 28, 5, 1}, {5, 80, 28, 5, 80}, {4, 1, 29, 3, 80}, {3, 1, 29, 3, 1}, {4, 7, 30, 3, 7},
      {3, 7, 30, 3, 7},  {4, 7, 31, 5, 7},   {5, 7, 31, 5, 7},  {5, 9, 11, 3, 1},
  };
  for (const Case& c : cases) {
    con.MoveCursor(c.row, c.column);
    con.PrintText(std::string(1, c.code));
    EXPECT_EQ(m.screen().cursorRow(), c.wantRow) << "code " << int(c.code) << " at " << c.row;
    EXPECT_EQ(m.screen().cursorColumn(), c.wantColumn) << "code " << int(c.code);
  }
}

// The bell beeps and writes no glyph, so column 3 of row 3 stays blank; the form feed then clears
// the window and homes the cursor.
TEST_F(ScreenRules, LineFeedEndsTheLineAndBellBeepsWithoutWriting) {
  con.MoveCursor(2, 1);
  con.PrintText("ab\ncd\x07");
  EXPECT_EQ(m.row(2, 1, 2), "ab");
  EXPECT_EQ(m.row(3, 1, 3), "cd ");
  EXPECT_EQ(m.terminal.beeps(), 1);
  con.PrintText("\f");
  EXPECT_EQ(m.row(3, 1, 2), "  ");
  EXPECT_EQ(con.CursorRow(), 1);
}

// Code 0 is stored as 0 and drawn as a blank, while the other low codes and 0x7F show their code
// page 437 glyphs.
TEST_F(ScreenRules, OtherLowCodesAreGlyphs) {
  con.MoveCursor(1, 1);
  con.PrintText(std::string("\x00\x01\x08\x1B\x7F", 5));
  EXPECT_EQ(m.row(1, 1, 5), " ☺◘←⌂");
  EXPECT_EQ(m.screen().at(1, 1).ch, 0);
}

// The cursor reports column 1 while the wrap is pending, but the row stays 24 because the scroll
// has not happened yet.
TEST_F(ScreenRules, CursorRowWhileAWrapIsPendingOnTheWindowsLastRow) {
  con.MoveCursor(24, 80);
  con.PrintText("x");
  EXPECT_EQ(con.CursorRow(), 24);
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(m.row(1, 1, 1), " ");  // nothing scrolled yet
}

}  // namespace
}  // namespace vox::test
