// The colour configuration screen driven by keys: selection, editing, the custom menu and
// leaving, with the labels' colours read off the screen as it was shown.
#include "colors/color_setup.hpp"

#include <gtest/gtest.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

// Where each element's label starts.
constexpr int kLabelRow[18] = {4, 4, 6, 6, 7, 7, 8, 8, 10, 10, 11, 11, 12, 12, 14, 14, 15, 15};

int LabelColumn(int element) { return element % 2 == 1 ? 40 : 55; }

// The colour screen over a scratch drive.
struct ColourRun : DosMachine {
  ColourRun() { con.SetTextWindow(1, 25); }

  void keys(const std::vector<Key>& list) {
    for (Key k : list) terminal.press(k);
  }
  // Runs the screen on these keys, then looks at it once more and leaves with ESC.
  void runThenLeave(const std::vector<Key>& list) {
    keys(list);
    terminal.idle();
    terminal.press(Key::Char(kEsc));
    ColorSetup(con, channels);
  }
  std::uint8_t labelAttr(int element) const {
    return terminal.shown().at(kLabelRow[element - 1], LabelColumn(element)).attr;
  }
  // The one label shown in the selected colours (Main Menu Text), 0 when none is.
  int selected(std::uint8_t selectedAttr = 0x0B) const {
    int found = 0;
    for (int e = 1; e <= 18; ++e) {
      if (labelAttr(e) == selectedAttr) found = found ? -1 : e;
    }
    return found;
  }
  std::string shownRow(int row, int from, int to) const {
    return RowGlyphs(terminal.shown(), row, from, to);
  }
};

struct ColourScreen : ::testing::Test, ColourRun {};

const Key kUp = Key::Extended(scan::kUp), kDown = Key::Extended(scan::kDown),
          kLeft = Key::Extended(scan::kLeft), kRight = Key::Extended(scan::kRight),
          kEnterKey = Key::Char(kEnter), kEscKey = Key::Char(kEsc), kAltC = Key::Extended(46);

TEST_F(ColourScreen, EscAtOnceWritesTheDefaultSettingAndReturns) {
  runThenLeave({});
  EXPECT_EQ(c.read("TINTS.DAT").size(), 208u);
  EXPECT_EQ(selected(), 1);
  for (int e = 2; e <= 18; ++e) EXPECT_EQ(labelAttr(e), 0x4E) << "element " << e;
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ColourScreen, TheSelectionMovesAndStopsWithoutWrapping) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int element;
  };
  const Case cases[] = {
      {"up from 1", {kUp}, 1},
      {"up from 2", {kRight, kUp}, 1},
      {"down from 1", {kDown}, 3},
      {"left from 1", {kLeft}, 1},
      {"left from 3 goes to the row above", {kDown, kLeft}, 2},
      {"right from 4 goes to the row below", {kDown, kRight, kRight}, 5},
      {"down to the end", {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 17},
      {"down from 17", {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 18},
      {"right from 18",
       {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kRight, kRight},
       18},
      {"alt+F9 and alt+F6 as down and right", {Key::Extended(112), Key::Extended(109)}, 4},
      {"alt+F1 and alt+F4 as up and left",
       {kDown, kDown, Key::Extended(104), Key::Extended(107)},
       2},
      {"other keys change nothing", {Key::Char('x'), Key::Extended(scan::kF1), Key::Char('2')}, 1},
  };
  for (const Case& k : cases) {
    ColourRun run;
    run.runThenLeave(k.keys);
    EXPECT_EQ(run.selected(), k.element) << k.name;
  }
}

TEST_F(ColourScreen, EditingMainMenuCursorRecoloursEveryOtherLabel) {
  // element 6 is Main Menu Cursor (entries 7 and 8: 14 on 4)
  runThenLeave({kRight, kRight, kRight, kRight, kRight, kEnterKey, kUp, kRight, kEscKey});
  EXPECT_EQ(selected(), 6);
  for (int e = 1; e <= 18; ++e) {
    if (e != 6) {
      EXPECT_EQ(labelAttr(e), 0x5F) << "element " << e;  // 15 on 5
    }
  }
  const std::string file = c.read("TINTS.DAT");
  EXPECT_NE(file.find(" 10 \r\n 0 \r\n 15 \r\n 5 \r\n 0 \r\n 7 \r\n"), std::string::npos);
  // the picker's rows are painted back in the window's red
  EXPECT_EQ(shownRow(20, 40, 64), std::string(25, ' '));
  EXPECT_EQ(terminal.shown().at(21, 40).attr, 0x4F);
}

TEST_F(ColourScreen, EditingMainMenuTextRecoloursTheSelectedLabel) {
  runThenLeave({kRight, kRight, kRight, kEnterKey, kDown, kRight, kEnterKey});
  EXPECT_EQ(selected(0x1A), 4);  // 10 on 1
}

TEST_F(ColourScreen, ThePickerStartsFromTheElementsColoursAtRow20) {
  keys({kRight, kEnterKey});  // Message Text: 11 on 0
  terminal.idle();
  keys({kEnterKey, kEscKey});
  ColorSetup(con, channels);
  EXPECT_EQ(c.read("TINTS.DAT").size(), 208u);  // ENTER at once keeps the colours
  keys({kRight, kEnterKey});
  terminal.idle();
  try {
    ColorSetup(con, channels);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(shownRow(20, 40, 44), "░▓█▓░");
  EXPECT_EQ(terminal.shown().at(20, 40).attr, 0x0B);
  EXPECT_EQ(shownRow(21, 40, 64), "LIGHT CYAN ON BLACK      ");
}

TEST_F(ColourScreen, TheCustomMenuShowsItsPresetsAndEscKeepsTheScheme) {
  keys({kDown, kAltC});
  terminal.idle();
  keys({kEscKey});
  terminal.idle();
  keys({kEscKey});
  ColorSetup(con, channels);
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(shownRow(17, 40, 63), "ENTER = Edit  ESC = Quit");  // restored over the menu's shadow
  EXPECT_EQ(c.read("TINTS.DAT").size(), 208u);
}

TEST_F(ColourScreen, TheCustomMenuAsDrawn) {
  // Leave the menu with a key that fails the screen's script: the menu is what was shown.
  keys({kAltC});
  try {
    ColorSetup(con, channels);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(shownRow(2, 40, 74), " ╔" + Repeat("═", 31) + "╗ ");
  EXPECT_EQ(shownRow(4, 43, 60), "Custom Settings:  ");
  EXPECT_EQ(terminal.shown().at(4, 43).attr, 0x0A);
  for (int d = 0; d <= 9; ++d) {
    EXPECT_EQ(shownRow(6 + d, 45, 48), " " + std::to_string(d) + " :") << d;
  }
  EXPECT_EQ(terminal.shown().at(6, 46).attr, 0x0F);
  EXPECT_EQ(shownRow(6, 50, 64), "Default Setting");
  EXPECT_EQ(shownRow(7, 50, 64), "MonoChrome I   ");
  EXPECT_EQ(shownRow(8, 50, 64), "MonoChrome II  ");
  EXPECT_EQ(terminal.shown().at(6, 50).attr, 0x0E);
  EXPECT_EQ(shownRow(17, 42, 76), Repeat("▒", 35));
  EXPECT_EQ(terminal.shown().at(17, 42).attr, 0x09);  // the Main Menu Border colour, 9
  EXPECT_EQ(shownRow(3, 75, 76), "▒▒");
  EXPECT_EQ(shownRow(17, 40, 41), "EN");  // the first help line shows left of the shadow
}

TEST_F(ColourScreen, PresetsFromTheMenuAndIgnoredKeys) {
  struct Case {
    std::vector<Key> keys;
    std::size_t bytes;
    std::uint8_t otherLabels;
  };
  const Case cases[] = {
      {{kAltC, Key::Char('1')}, 199, 0x17},
      {{kAltC, Key::Char('2')}, 199, 0x01},
      {{kAltC, Key::Char('1'), kAltC, Key::Char('0')}, 208, 0x4E},
      {{kAltC, Key::Char('5'), Key::Char('9'), Key::Char('x'), Key::Extended(scan::kF1),
        Key::Char('2')},
       199,
       0x01},
  };
  for (const Case& k : cases) {
    ColourRun run;
    run.runThenLeave(k.keys);
    EXPECT_EQ(run.c.read("TINTS.DAT").size(), k.bytes);
    EXPECT_EQ(run.labelAttr(2), k.otherLabels);
  }
}

}  // namespace
}  // namespace vox::test
