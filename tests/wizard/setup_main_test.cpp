// The wizard's first screens: program start, the Introduction, Modem Installation and
// Miscellaneous, their rotation prompts and every ESC.
#include <gtest/gtest.h>

#include "wizard/wizard_machine.hpp"

namespace vox::test {
namespace {

// SetColor(9, 1) gives attribute 0x19, with background 1 in the high nibble and foreground 9 in
// the low one. Filling all 2000 cells leaves the cursor on row 25 with a pending wrap, so the last
// glyph does not scroll row 1 away.
TEST(FillBackdrop, WritesAllCellsWithoutScrolling) {
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.SetColor(9, 1);
  FillBackdrop(m.con);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.row(r), Repeat("░", 80)) << "row " << r;
  EXPECT_EQ(m.attr(1, 1), 0x19);
  EXPECT_EQ(m.attr(25, 80), 0x19);
  EXPECT_TRUE(m.screen().wrapPending());
  EXPECT_EQ(m.screen().cursorRow(), 25);
}

TEST(ProgramStart, ClearsToBlueAndDrawsTheIntroductionWindowWithDefaults) {
  WizardMachine m;
  ProgramStart(m.w);
  EXPECT_EQ(m.screen().windowTop(), 1);
  EXPECT_EQ(m.screen().windowBottom(), 25);
  EXPECT_EQ(m.attr(25, 1), 0x1F);
  EXPECT_EQ(m.row(1), std::string(80, ' '));
  EXPECT_EQ(m.row(3, 10, 11), " ▄");
  EXPECT_EQ(m.attr(3, 11), 0x40);
  EXPECT_EQ(m.row(19, 12, 13), "▒▒");
  EXPECT_EQ(m.row(20), std::string(80, ' '));
  EXPECT_EQ(m.w.cfgLines(1), "COM1");
  EXPECT_FALSE(m.screen().cursorVisible());
}

// Each pass builds a fresh machine, so one key's effect cannot leak into the next. The hint row is
// checked for every key, ESC included, because it is drawn before the key is read.
TEST(Introduction, EscEndsTheRunOtherKeysGoOn) {
  for (Key key : {Key::Char(kEsc), Key::Char(kEnter), Key::Char('x'), Key::Extended(scan::kF1)}) {
    WizardMachine m;
    ProgramStart(m.w);
    m.terminal.press(key);
    const bool ended = Ends([&] { IntroductionScreen(m.w); });
    EXPECT_EQ(ended, key == Key::Char(kEsc)) << int(key.ch) << "/" << int(key.scan);
    EXPECT_EQ(m.row(17, 15, 57), "Press <ENTER> to continue, <ESCAPE> to end.");
  }
}

struct OptionPrompts : ::testing::Test, WizardMachine {
  OptionPrompts() {
    ProgramStart(w);
    con.SetColor(0, 4);
  }
};

// Only the space rotates "1" to "2". Letters, digits, tab, backspace and Up just reprint, and
// Enter keeps the value. The trailing blanks and the cursor on row 6 show the prompt ends its
// line.
TEST_F(OptionPrompts, SpaceRotatesEnterKeepsOtherKeysReprintOnly) {
  terminal.type("a1\t\b");
  terminal.pressExtended(scan::kUp);
  terminal.type(" \r");
  OptionPrompt(w, 5, "STOP BIT SETTING IS [1/2]:  ", cfg::kStopBits, {"1", "2"});
  EXPECT_EQ(w.cfgLines(cfg::kStopBits), "2");
  EXPECT_EQ(row(5, 15, 45), "STOP BIT SETTING IS [1/2]:  2  ");
  EXPECT_EQ(attr(5, 15), 0x4A);
  EXPECT_EQ(con.CursorRow(), 6);
}

// Rotation wraps past the list's end: 8, 5, 6, 7, 8.
TEST_F(OptionPrompts, FourSpacesBringDataBitsBackToEight) {
  terminal.type("    \r");
  const std::vector<std::string_view> values = {"5", "6", "7", "8"};
  OptionPrompt(w, 8, "DATA BIT SETTING IS [5/6/7/8]:  ", cfg::kDataBits, values);
  EXPECT_EQ(w.cfgLines(cfg::kDataBits), "8");
}

// The old "2400" is one character longer than "300", so the two blanks after the value keep its
// leftover digit off the screen.
TEST_F(OptionPrompts, TwoTrailingBlanksWipeALongerValue) {
  terminal.type(" \r");
  OptionPrompt(w, 6, "BAUD RATE IS [300/1200/2400]:  ", cfg::kBaudRate, {"300", "1200", "2400"});
  EXPECT_EQ(w.cfgLines(cfg::kBaudRate), "300");
  EXPECT_EQ(row(6, 15, 50), "BAUD RATE IS [300/1200/2400]:  300  ");
}

// A value missing from the list has no next value, so a space leaves "X" alone.
TEST_F(OptionPrompts, AValueOutsideTheListStaysAsItIs) {
  w.cfgLines(cfg::kParity) = "X";
  terminal.type(" \r");
  OptionPrompt(w, 7, "PARITY SETTING IS [None/Even/Odd]:  ", cfg::kParity, {"N", "E", "O"});
  EXPECT_EQ(w.cfgLines(cfg::kParity), "X");
}

// Two spaces move COM1 to COM2 and then to NONE, and the last value is already shown when ESC ends
// the run.
TEST_F(OptionPrompts, EscEndsTheRunAfterAnyRotation) {
  terminal.type("  \x1b");
  EXPECT_TRUE(Ends([&] {
    OptionPrompt(w, 5, "MODEM IS INSTALLED IN [COM1/COM2/None]:  ", cfg::kPort,
                 {"COM1", "COM2", "NONE"});
  }));
  EXPECT_EQ(row(5, 15, 61), "MODEM IS INSTALLED IN [COM1/COM2/None]:  NONE  ");
}

struct ModemScreen : ::testing::Test, WizardMachine {
  ModemScreen() { ProgramStart(w); }
};

TEST_F(ModemScreen, OpensOnTheBackdropWithTitleAndHints) {
  terminal.type("\x1b");
  EXPECT_TRUE(Ends([&] { ModemInstallationScreen(w); }));
  EXPECT_EQ(row(1, 1, 56), "░░░░Vox-Run Installation and Set-Up:  Modem Installation");
  EXPECT_EQ(row(1, 57, 80), Repeat("░", 24));
  EXPECT_EQ(attr(1, 5), 0x1F);
  EXPECT_EQ(attr(1, 4), 0x19);
  EXPECT_EQ(row(18, 20, 62), "Press Spacebar to rotate through options.  ");
  EXPECT_EQ(row(19, 19, 61), "Press <ENTER> to continue, <ESCAPE> to end.");
  EXPECT_EQ(attr(18, 20), 0x4B);
  EXPECT_EQ(row(20, 10, 11), " ▀");
  EXPECT_EQ(row(21, 12, 13), "▒▒");
  EXPECT_EQ(row(22, 1, 3), "░░░");
}

// Each space-Enter pair rotates one option prompt once: COM1 to COM2, 2400 to 300, N to E, 8 to 5,
// 1 to 2. The last two Enters accept the text fields unchanged.
TEST_F(ModemScreen, AllSevenPromptsInOrderThenMiscellaneous) {
  terminal.type(" \r \r \r \r \r\r\r");
  ModemInstallationScreen(w);
  EXPECT_EQ(w.cfgLines(1), "COM2");
  EXPECT_EQ(w.cfgLines(2), "300");
  EXPECT_EQ(w.cfgLines(3), "E");
  EXPECT_EQ(w.cfgLines(4), "5");
  EXPECT_EQ(w.cfgLines(5), "2");
  EXPECT_EQ(row(9, 15, 45), "STOP BIT SETTING IS [1/2]:  2  ");
  EXPECT_EQ(row(10, 15, 66), "INITIALIZATION STRING IS:  ATDP" + Repeat("▒", 21));
  EXPECT_EQ(row(11, 15, 31), "TIMER IS:  40" + Repeat("▒", 4));
  EXPECT_EQ(attr(11, 26), 0x4A);
}

// Five Enters pass the option prompts. Three backspaces cut "ATDP" to "A" before "Z9" is typed,
// and one backspace cuts "40" to "4" before "5".
TEST_F(ModemScreen, TheFieldsEditTheirEntriesAtTheirColumns) {
  terminal.type("\r\r\r\r\r\b\b\bZ9\r\b5\r");
  ModemInstallationScreen(w);
  EXPECT_EQ(w.cfgLines(cfg::kInitString), "AZ9");
  EXPECT_EQ(w.cfgLines(cfg::kTimer), "45");
  EXPECT_EQ(row(10, 42, 45), "AZ9▒");
  EXPECT_EQ(row(11, 26, 31), "45▒▒▒▒");
}

// In the initialization field ESC only empties the text, and the run goes on. Only the second ESC,
// at the timer, ends it.
TEST_F(ModemScreen, EscEmptiesTheInitializationStringButEndsTheRunAtTheTimer) {
  terminal.type("\r\r\r\r\rXY\x1b");
  terminal.type("\x1b");
  EXPECT_TRUE(Ends([&] { ModemInstallationScreen(w); }));
  EXPECT_EQ(w.cfgLines(cfg::kInitString), "");
  // ESC shows the emptied field before it returns: the screen says what the run goes on with
  EXPECT_EQ(row(10, 42, 48), Repeat("▒", 7));
  EXPECT_EQ(row(11, 15, 31), "TIMER IS:  " + Repeat("▒", 6));
}

// With the port rotated to NONE, Enter skips the other prompts. No keys are left, which shows none
// of them were read.
TEST_F(ModemScreen, APortOfNoneSkipsTheRestAndKeepsTheirDefaults) {
  terminal.type("  \r");
  ModemInstallationScreen(w);
  EXPECT_EQ(w.cfgLines(1), "NONE");
  EXPECT_EQ(w.cfgLines(2), "2400");
  EXPECT_EQ(w.cfgLines(6), "ATDP");
  EXPECT_EQ(row(6, 15, 20), "      ");
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(ModemScreen, EscAtEveryPromptEndsTheRun) {
  for (int prompt = 0; prompt < 5; ++prompt) {
    WizardMachine m;
    ProgramStart(m.w);
    for (int i = 0; i < prompt; ++i) m.terminal.type("\r");
    m.terminal.type("\x1b");
    EXPECT_TRUE(Ends([&] { ModemInstallationScreen(m.w); })) << "prompt " << prompt;
  }
}

// The modem screen takes "  \r". One space then rotates the sound default YES to NO, and the two
// Enters accept it and the phonebook spec. Row 1 is redrawn over the longer modem title, so
// backdrop fills its remainder: 4 + 47 + 29 = 80 cells.
TEST(Miscellaneous, RowOneShowsOnlyItsTitleAfterTheModemScreen) {
  WizardMachine m;
  ProgramStart(m.w);
  m.terminal.type("  \r \r\r");
  ModemInstallationScreen(m.w);
  MiscellaneousScreen(m.w);
  EXPECT_EQ(m.row(1),
            Repeat("░", 4) + "Vox-Run Installation and Set-Up:  Miscellaneous" + Repeat("░", 29));
  EXPECT_EQ(m.row(5, 15, 40), "SOUND SET [No/Yes]:  NO   ");
  EXPECT_EQ(m.row(16, 20, 62), "Press Spacebar to rotate through options.  ");
  EXPECT_EQ(m.row(17, 15, 57), "Press <ENTER> to continue, <ESCAPE> to end.");
  EXPECT_EQ(m.attr(16, 20), 0x4E);
  EXPECT_EQ(m.w.cfgLines(cfg::kSound), "NO");
  EXPECT_EQ(m.row(6, 15, 41), "DEFAULT PHONEBOOK FILESPEC:");
  EXPECT_EQ(m.row(7, 15, 64), "*.FON" + Repeat("▒", 45));
}

// Enter keeps the sound setting, and ESC at the phonebook field ends the run.
TEST(Miscellaneous, EscInThePhonebookFieldEndsTheRun) {
  WizardMachine m;
  ProgramStart(m.w);
  m.terminal.type("\r\x1b");
  EXPECT_TRUE(Ends([&] { MiscellaneousScreen(m.w); }));
}

}  // namespace
}  // namespace vox::test
