// The file picker, the file-exists test, the timed pause and the substring locator, over a
// scratch drive and the built-in interpreter.
#include "panelkit/file_picker.hpp"

#include <gtest/gtest.h>

#include "console/screen/cp437.hpp"
#include "dos_machine.hpp"
#include "panelkit/pause.hpp"

namespace vox::test {
namespace {

// kEnterKey and kEscKey wrap the character constants kEnter and kEsc as keys.
const Key kUp = Key::Extended(scan::kUp), kDown = Key::Extended(scan::kDown),
          kPgUp = Key::Extended(scan::kPgUp), kPgDn = Key::Extended(scan::kPgDn),
          kHome = Key::Extended(scan::kHome), kEnd = Key::Extended(scan::kEnd),
          kF2 = Key::Extended(scan::kF2), kF3 = Key::Extended(scan::kF3),
          kEnterKey = Key::Char(kEnter), kEscKey = Key::Char(kEsc);

struct FilePicker : ::testing::Test, DosMachine {
  std::string spec = "*.*";
  std::string choice = "unset";
  // The window of most tests: rows 3 to 10 give 5 entry rows.
  float top = 3, left = 10, bottom = 10, right = 40;

  void SetUp() override { con.SetTextWindow(1, 25); }

  // Marking the terminal idle before each key records the screen the picker showed while it waited
  // for that key.
  void keys(std::initializer_list<Key> list) {
    for (Key k : list) {
      terminal.idle();
      terminal.press(k);
    }
  }
  void pick() { PickFile(con, channels, shell, spec, choice, "", top, left, bottom, right); }
  // Picks until the keys run out; the screen is then what the picker showed last.
  void pickUntilTheKeysRunOut() {
    terminal.idle();
    try {
      pick();
    } catch (const ScriptExhausted&) {
    }
  }
  // Columns 13 to 26 hold one blank, the name padded to 12 characters and one blank, as in "
  // LONGNAME.FON ".
  std::string entryRow(int p) const {
    return RowGlyphs(terminal.shown(), static_cast<int>(top) + p, 13, 26);
  }
  // The page position shown in the selected colours, 0 when none is.
  int selectedRow() const {
    // A selected entry is drawn in attribute 0x0E; the first row in that colour wins.
    for (int p = 1; p <= 5; ++p) {
      if (terminal.shown().at(static_cast<int>(top) + p, 13).attr == 0x0E) return p;
    }
    return 0;
  }
  void makeFiles(int count) {
    // Makes F10.TXT, F11.TXT and so on. With two-digit numbers, their listing order is the order
    // they were made.
    for (int i = 0; i < count; ++i) c.write("F" + std::to_string(10 + i) + ".TXT", "");
  }
};

TEST_F(FilePicker, ListsTheMatchingFilesPaddedThenTheRootEntry) {
  c.write("A.FON", "");
  c.write("LONGNAME.FON", "");
  c.write("B.FON", "");
  c.write("C.TXT", "");
  spec = "*.FON";
  keys({kEscKey});
  pick();
  EXPECT_EQ(choice, "");
  // Matching files are sorted by name, padded to 14 cells and followed by the root entry " ."; the
  // first entry is selected on opening.
  EXPECT_EQ(entryRow(1), " A.FON        ");
  EXPECT_EQ(entryRow(2), " B.FON        ");
  EXPECT_EQ(entryRow(3), " LONGNAME.FON ");
  EXPECT_EQ(entryRow(4), " .            ");
  EXPECT_EQ(selectedRow(), 1);
  // Row 5 is the second entry, drawn in the unselected colours 0x4F.
  EXPECT_EQ(terminal.shown().at(5, 13).attr, 0x4F);
  EXPECT_EQ(RowGlyphs(terminal.shown(), 9, 13, 26), "F2 - New Drive");
  EXPECT_EQ(terminal.shown().at(9, 13).attr, 0x4A);
  EXPECT_EQ(RowGlyphs(terminal.shown(), 3, 10, 12), " ┌─");
  // Columns 40 and 41 of the bottom row are the shadow, ▒ in 0x05.
  EXPECT_EQ(RowGlyphs(terminal.shown(), 10, 38, 41), "╝ ▒▒");
  EXPECT_EQ(terminal.shown().at(10, 40).attr, 0x05);
  EXPECT_FALSE(c.exists("DIRDAT.LST"));
}

TEST_F(FilePicker, ChoosingAFileReturnsItAsListed) {
  c.write("A.FON", "");
  c.write("B.FON", "");
  keys({kDown, kEnterKey});
  pick();
  // The choice is the entry as listed, padding included. Afterwards no DIRECT.LST is left and
  // channel 6 is closed.
  EXPECT_EQ(choice, " B.FON        ");
  EXPECT_FALSE(c.exists("DIRECT.LST"));
  EXPECT_FALSE(channels.isOpen(6));
}

TEST_F(FilePicker, TheViewScrollsAndPagesWithinItsLimits) {
  makeFiles(11);  // 12 entries with the root entry, 5 rows
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* firstRow;
    int selected;
  };
  // Over 12 entries and 5 rows, PgDn moves the first row by 5 (F10 to F15) and is held at 12 − 5 +
  // 1 = 8, the eighth entry F17. End selects the last visible row, not the last entry.
  const Case cases[] = {
      {"down to the last row", {kDown, kDown, kDown, kDown}, " F10.TXT      ", 5},
      {"down on the last row scrolls", {kDown, kDown, kDown, kDown, kDown}, " F11.TXT      ", 5},
      {"end selects the last row", {kEnd}, " F10.TXT      ", 5},
      {"page down", {kPgDn}, " F15.TXT      ", 1},
      {"page down stops at N - rows + 1", {kPgDn, kPgDn, kPgDn}, " F17.TXT      ", 1},
      {"page up stops at the top", {kPgDn, kPgUp, kPgUp}, " F10.TXT      ", 1},
      {"up at the top stays", {kUp}, " F10.TXT      ", 1},
      {"up on the first row scrolls back", {kPgDn, kUp}, " F14.TXT      ", 1},
      {"home", {kEnd, kHome}, " F10.TXT      ", 1},
      {"other keys change nothing",
       {Key::Char('x'), Key::Extended(scan::kF1)},
       " F10.TXT      ",
       1},
  };
  for (const Case& k : cases) {
    // Each case gets a fresh machine, so no keys or drive state carry over. The first entry row is
    // row 4, top 3 plus 1.
    DosMachine m;
    m.con.SetTextWindow(1, 25);
    for (int i = 0; i < 11; ++i) m.c.write("F" + std::to_string(10 + i) + ".TXT", "");
    for (Key key : k.keys) {
      m.terminal.idle();
      m.terminal.press(key);
    }
    m.terminal.idle();
    std::string s = "*.*", chosen;
    try {
      PickFile(m.con, m.channels, m.shell, s, chosen, "", top, left, bottom, right);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(RowGlyphs(m.terminal.shown(), 4, 13, 26), k.firstRow) << k.name;
    int selected = 0;
    for (int p = 1; p <= 5; ++p) {
      if (m.terminal.shown().at(3 + p, 13).attr == 0x0E) selected = p;
    }
    EXPECT_EQ(selected, k.selected) << k.name;
  }
}

TEST_F(FilePicker, WithFewerEntriesThanRowsTheSelectionStopsAtTheLast) {
  makeFiles(2);
  keys({kDown, kDown, kDown, kDown});
  pickUntilTheKeysRunOut();
  // Two files and the root entry make three entries, so four Downs stop on the third row.
  EXPECT_EQ(selectedRow(), 3);
  EXPECT_EQ(entryRow(1), " F10.TXT      ");
}

TEST_F(FilePicker, FoldersAreEnteredFromTheCurrentOneAndTheRootEntryGoesBack) {
  c.write("TOP/MID/DEEP.TXT", "");
  c.write("TOP/M.TXT", "");
  c.write("ROOT.TXT", "");
  // listing at the root: ROOT.TXT, TOP (folders after files), " ."
  keys({kDown, kEnterKey});  // TOP: M.TXT, MID, " ."
  keys({kDown, kEnterKey});  // MID: DEEP.TXT, " ."
  keys({kEnterKey});
  pick();
  EXPECT_EQ(choice, " DEEP.TXT     ");
  // Drive C keeps the folder path entered, and the next PickFile starts from it.
  EXPECT_EQ(drives.currentDirectory('C'), (std::vector<std::string>{"TOP", "MID"}));
  // From MID the listing is DEEP.TXT then " .", so Down reaches the root entry, which returns
  // straight to the root rather than to TOP.
  keys({kDown, kEnterKey});  // " .": back to the root
  keys({kEnterKey});
  pick();
  EXPECT_EQ(choice, " ROOT.TXT     ");
  EXPECT_TRUE(drives.currentDirectory('C').empty());
}

TEST_F(FilePicker, ASpecTheInterpreterRefusesListsNothingButTheRootEntry) {
  c.write("A.TXT", "");
  // The interpreter refuses this spec, so the listing holds only the root entry and no DIRDAT.LST
  // is left.
  spec = "*|X";
  keys({kEscKey});
  pick();
  EXPECT_EQ(choice, "");
  EXPECT_EQ(entryRow(1), " .            ");
  EXPECT_FALSE(c.exists("DIRDAT.LST"));
}

TEST_F(FilePicker, F2AsksForADriveFromAToF) {
  ScratchFolder d;
  d.write("ON_D.TXT", "");
  // A second drive D is set up on another scratch folder. The picker gets the channels and shell
  // built on these drives, so after the switch the listing comes from D.
  Drives twoDrives{files, c.path(), {{'D', d.path()}}};
  BuiltinShell shellOnTwo{twoDrives};
  Channels channelsOnTwo{twoDrives};
  // G leaves the drive unchanged and d picks D without ENTER. Since PickFile is not wrapped here,
  // the single ENTER must then choose the first entry on D.
  for (Key k : {kF2, Key::Char('G'), Key::Char('d'), kEnterKey}) {
    terminal.idle();
    terminal.press(k);
  }
  PickFile(con, channelsOnTwo, shellOnTwo, spec, choice, "", top, left, bottom, right);
  EXPECT_EQ(twoDrives.currentDrive(), 'D');
  EXPECT_EQ(choice, " ON_D.TXT     ");
}

TEST_F(FilePicker, TheDrivePromptShowsOnTheHelpLine) {
  keys({kF2});
  pickUntilTheKeysRunOut();
  // The prompt replaces the help line with NEW DRIVE: in 0x30, followed by nine blank cells.
  EXPECT_EQ(RowGlyphs(terminal.shown(), 9, 13, 23), "NEW DRIVE: ");
  EXPECT_EQ(terminal.shown().at(9, 13).attr, 0x30);
  EXPECT_EQ(RowGlyphs(terminal.shown(), 9, 24, 32), "         ");
}

TEST_F(FilePicker, F3TakesANewSpecificationInUpperCase) {
  c.write("A.TXT", "");
  c.write("B.DAT", "");
  keys({kF3});
  // Three backspaces clear the shown *.*, and the lower-case spec is stored in upper case.
  terminal.type("\b\b\b*.dat\r");
  keys({kEnterKey});
  pick();
  EXPECT_EQ(spec, "*.DAT");
  EXPECT_EQ(choice, " B.DAT        ");
}

TEST_F(FilePicker, AnEmptyListingShowsOnlyTheRootEntry) {
  spec = "*.NONE";
  keys({kEscKey});
  pick();
  EXPECT_EQ(entryRow(1), " .            ");
  EXPECT_EQ(entryRow(2), std::string(14, ' '));
}

TEST(FileExists, IsOneOnlyForAnExactLineOfTheListing) {
  DosMachine m;
  m.c.write("VOXRUN.CFG", "");
  m.channels.OpenTextFile("OTHER.TXT", 3, OpenMode::kOutput);
  struct Case {
    const char* spec;
    std::int16_t found;
  };
  // found is 1 only for an exact name. A different case, a wildcard or a missing file give 0, and
  // the -1 start shows that each call writes it.
  for (Case k :
       {Case{"VOXRUN.CFG", 1}, Case{"voxrun.cfg", 0}, Case{"*.CFG", 0}, Case{"MISSING.CFG", 0}}) {
    std::int16_t found = -1;
    FileExists(m.con, m.channels, m.shell, k.spec, found);
    EXPECT_EQ(found, k.found) << k.spec;
  }
  // Channel 3, opened on OTHER.TXT before the calls, is closed afterwards, and no DIRDAT.LST
  // remains.
  EXPECT_FALSE(m.channels.isOpen(3));
  EXPECT_FALSE(m.c.exists("DIRDAT.LST"));
}

// A terminal that notes the cell at row 1, column 1 each time it is shown and every wait
// asked of it, and hands over one key at a chosen read.
class SpinnerWatch final : public Terminal {
 public:
  std::string seen;
  std::vector<std::chrono::milliseconds> waits;
  int keyAtRead = -1;
  int reads = 0;

  void present(const Screen& screen) override { seen += static_cast<char>(screen.at(1, 1).ch); }
  std::optional<Key> readKey(std::chrono::milliseconds wait) override {
    // Only waits above zero are kept, so the immediate read of each poll leaves no entry.
    if (wait.count() > 0) waits.push_back(wait);
    if (++reads == keyAtRead) return Key::Char('k');
    if (reads > 10000) throw ScriptExhausted();
    return std::nullopt;
  }
  void beep() override {}
  bool interactive() const override { return true; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}
};

TEST(TimedPause, TurnsTheSpinnerUntilTheTimeIsUp) {
  SpinnerWatch terminal;
  FakeClock clock;
  // The readings come every half second over a 3-second pause from 100. The spinner glyph written
  // at column 1 leaves the cursor at column 2.
  clock.readings = {100, 100.5, 101, 101.5, 102, 102.5, 103, 103.5};
  Console con(terminal, clock);
  TimedPause(con, 3, 1);
  // Shown while polling: the blank start, then each spinner written by the turn before.
  EXPECT_EQ(Cp437ToUtf8(terminal.seen), " ─\\│/─\\");
  EXPECT_EQ(RowGlyphs(con.screen(), 1, 1, 1), "│");
  EXPECT_EQ(con.CursorColumn(), 2);
}

TEST(TimedPause, AKeyEndsItAtOnceAndIsTaken) {
  SpinnerWatch terminal;
  terminal.keyAtRead = 5;  // each poll reads twice: at once, then after its short wait
  FakeClock clock;
  clock.now = 500;
  Console con(terminal, clock);
  // With no readings the clock stays at 500, so only the key at the fifth read can end a 60-second
  // pause.
  TimedPause(con, 60, 0);
  EXPECT_EQ(terminal.reads, 5);
  EXPECT_EQ(RowGlyphs(con.screen(), 1, 1, 1), " ");  // no spinner asked for
}

TEST(TimedPause, SleepsUntilItsEndOrTheSpinnersNextTurn) {
  using std::chrono::milliseconds;
  SpinnerWatch still;
  FakeClock clock;
  clock.readings = {100, 100, 102.5, 103.01f};
  Console con(still, clock);
  TimedPause(con, 3, 0);
  // Past the end by one tick of the clock, so that the look after the sleep ends the pause.
  ASSERT_EQ(still.waits.size(), 2u);
  // From a start at 100 the end is 103. The first sleep is 3 s plus 10 ms; after the 102.5 reading
  // it is 0.5 s plus 10 ms, 510 ms.
  EXPECT_NEAR(still.waits[0].count(), 3010, 1);
  EXPECT_NEAR(still.waits[1].count(), 510, 1);

  SpinnerWatch spinning;
  clock.readings = {100, 100, 100.1f, 102.95f, 103.01f};
  Console spun(spinning, clock);
  TimedPause(spun, 3, 1);
  ASSERT_EQ(spinning.waits.size(), 3u);
  for (milliseconds wait : spinning.waits) EXPECT_LE(wait.count(), 100);
  // With a spinner no sleep passes 100 ms. From 102.95 the sleep is 50 ms plus 10 ms, 60 ms.
  EXPECT_NEAR(spinning.waits[2].count(), 60, 1);
}

TEST(TimedPause, EndsOnTimeAcrossMidnight) {
  SpinnerWatch terminal;
  FakeClock clock;
  // The pause ends at 86401. Readings after midnight count as the next day, so 0.25 is 86400.25
  // and 1.25 is the first reading past the end.
  clock.readings = {86399, 86399.5f, 0.25f, 0.75f, 1.25f, 1.75f};
  Console con(terminal, clock);
  TimedPause(con, 2, 1);
  EXPECT_EQ(terminal.seen.size(), 4u);  // it ended with the reading past 86401
}

TEST(FindOccurrence, GivesTheStartOfTheNthMatch) {
  struct Case {
    const char* text;
    const char* sought;
    float occurrence;
    float position;
  };
  // Positions are 1-based and matches may overlap: aa in aaaa starts at 1, 2 and 3. A missing nth
  // match, an empty sought text, occurrence 0 or a non-whole occurrence give 0.
  const Case cases[] = {
      {"abcabcabc", "abc", 1, 1}, {"abcabcabc", "abc", 2, 4}, {"abcabcabc", "abc", 3, 7},
      {"abcabcabc", "abc", 4, 0}, {"aaaa", "aa", 2, 2},       {"aaaa", "aa", 3, 3},
      {"x", "xy", 1, 0},          {"abc", "", 1, 0},          {"abc", "b", 0, 0},
      {"abc", "b", 1.5f, 0},
  };
  for (const Case& k : cases) {
    float position = -1;
    FindOccurrence(k.text, k.sought, k.occurrence, position);
    EXPECT_EQ(position, k.position) << k.text << " / " << k.sought << " / " << k.occurrence;
  }
}

}  // namespace
}  // namespace vox::test
