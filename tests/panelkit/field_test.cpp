/*
 * Tests EditField and EditFieldEnding, the one-line editor that draws its text over a row of fill
 * glyphs at the cursor and returns on ENTER or ESC. The fixture sets colour 10 on 4 and puts the
 * field at row 5 from column 20. edit() types every key into the memory terminal before the call,
 * so the editor finds them all waiting. The format's first byte is the fill glyph, its second a
 * character class, its third a case rule and its fourth the ESC mode.
 */
#include "panelkit/field.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "machine.hpp"

namespace vox::test {
namespace {

struct Fields : ::testing::Test {
  ConsoleMachine m;
  std::string text;

  void SetUp() override {
    m.con.SetTextWindow(1, 25);
    m.con.SetColor(10, 4);
    m.con.MoveCursor(5, 20);
  }
  FieldEnd edit(float width, const std::string& format, const std::string& keys) {
    m.terminal.type(keys);
    return EditFieldEnding(m.con, width, format, text);
  }
  std::string field(int width) { return m.row(5, 20, 20 + width - 1); }
};

TEST_F(Fields, ShowsTheTextOverTheFillAndEnterKeepsIt) {
  text = "ATDP";
  EXPECT_EQ(edit(25, "", "\r"), FieldEnd::kEnter);
  EXPECT_EQ(text, "ATDP");
  EXPECT_EQ(field(25), "ATDP" + Repeat("▒", 21));
  // ATDP fills columns 20–23 and the fill runs to column 44, so column 30 is a fill cell; 0x4A is
  // background 4 × 16 + foreground 10.
  EXPECT_EQ(m.attr(5, 30), 0x4A);
  EXPECT_EQ(m.con.CursorRow(), 6);
  EXPECT_EQ(m.con.CursorColumn(), 1);
}

TEST_F(Fields, TypingAppendsAndBackspaceRemovesAtTheEnd) {
  text = "ab";
  // ab plus cd makes abcd, two backspaces take it back to ab, and xy gives abxy.
  edit(10, "", "cd\b\bxy\r");
  EXPECT_EQ(text, "abxy");
  EXPECT_EQ(field(10), "abxy" + Repeat("▒", 6));
}

TEST_F(Fields, AFullFieldBeepsAndTakesNothingMore) {
  text = "abcde";
  edit(5, "", "f\r");
  EXPECT_EQ(text, "abcde");
  EXPECT_EQ(m.terminal.beeps(), 1);
}

TEST_F(Fields, BackspaceInAnEmptyFieldBeepsAndChangesNothing) {
  edit(5, "", "\b\r");
  EXPECT_EQ(text, "");
  EXPECT_EQ(m.terminal.beeps(), 1);
  EXPECT_EQ(field(5), Repeat("▒", 5));
}

// Six blanks after ab make eight characters, cut to width 5 as ab and three blanks. On a field
// that is already full, TAB beeps as a typed key does.
TEST_F(Fields, TabAddsSixBlanksCutToTheWidth) {
  text = "ab";
  edit(5, "", "\t\r");
  EXPECT_EQ(text, "ab   ");
  EXPECT_EQ(m.terminal.beeps(), 0);
  text = "abcde";
  edit(5, "", "\t\r");
  EXPECT_EQ(text, "abcde");
  EXPECT_EQ(m.terminal.beeps(), 1);
}

// The text is cut to the width only once a key is handled, so the first paint spans columns 20 to
// 26.
TEST_F(Fields, ALongerInitialTextShowsWholeUntilTheFirstKeyCutsIt) {
  text = "1234567";
  m.terminal.type("\r");
  EditField(m.con, 4, "", text);
  EXPECT_EQ(text, "1234");
  EXPECT_EQ(m.row(5, 20, 26), "1234567");  // the first paint showed it whole
}

TEST_F(Fields, EscModes) {
  struct Case {
    const char* format;
    const char* keys;
    const char* result;
    FieldEnd end;
  };
  // The fourth format byte is the ESC mode. Mode 0, and an empty format, empty the text and end
  // with ESC; 1 ignores ESC and keeps editing; 2 takes ESC as a character of the text.
  const Case cases[] = {
      {"", "xy\x1b", "", FieldEnd::kEsc},
      {"\xB1 U0", "xy\x1b", "", FieldEnd::kEsc},
      {"\xB1  1", "xy\x1bz\r", "xyz", FieldEnd::kEnter},
      {"\xB1  2", "x\x1b\r", "x\x1b", FieldEnd::kEnter},
      {"\xB1  A", "x\x1b", "", FieldEnd::kEsc},  // not a digit: mode 0
  };
  for (const Case& c : cases) {
    text.clear();
    m.con.MoveCursor(5, 20);
    EXPECT_EQ(edit(10, c.format, c.keys), c.end) << "format '" << c.format << "'";
    EXPECT_EQ(text, c.result) << "format '" << c.format << "'";
  }
}

TEST_F(Fields, ClassesAndCaseRules) {
  struct Case {
    const char* format;
    const char* keys;
    const char* result;
  };
  // The second format byte is the class: # drops digits, @ and * keep only letters, and any other
  // byte keeps everything. A third byte of U or L changes the case.
  const Case cases[] = {
      {"\xB1 U0", "ab1.\r", "AB1."},
      {"\xB1 L0", "AB1.\r", "ab1."},
      {"\xB1#", "a1 b2.\r", "a b."},
      {"\xB1@", "a1 b2.\r", "ab"},
      {"\xB1*", "a1 b2.Z\r", "abZ"},
      {"\xB1"
       "x",
       "a1 \r", "a1 "},
      {"-", "ab\r", "ab"},
  };
  for (const Case& c : cases) {
    text.clear();
    m.con.MoveCursor(5, 20);
    edit(10, c.format, c.keys);
    EXPECT_EQ(text, c.result) << "format '" << c.format << "'";
  }
  EXPECT_EQ(m.terminal.beeps(), 0);  // refused keys make no sound
  // Each case starts again at row 5, column 20, so only the last field, with - as its fill, is
  // left there.
  EXPECT_EQ(field(10), "ab--------");
}

TEST_F(Fields, ExtendedKeysNeverEnterTheText) {
  m.terminal.type("a");
  m.terminal.pressExtended(scan::kRight);
  m.terminal.pressExtended(scan::kF1);
  m.terminal.type("b\r");
  EditField(m.con, 5, "", text);
  EXPECT_EQ(text, "ab");
}

TEST_F(Fields, ControlCharactersNeverEnterTheText) {
  // Codes 0–31 and 127, less the four the editor acts on, are each tried first in a field with
  // room and then in a full one. No beep at all shows they are dropped before the full-field
  // check.
  for (int code = 0; code < 128; ++code) {
    if (code >= 32 && code != 127) continue;
    if (code == '\b' || code == '\t' || code == '\r' || code == '\x1b') continue;
    text = "abcd";
    m.con.MoveCursor(5, 20);
    edit(5, "", std::string("e") + static_cast<char>(code) + "\r");
    EXPECT_EQ(text, "abcde") << "code " << code;
    edit(5, "", std::string(1, static_cast<char>(code)) + "\r");  // a full field: no beep
    EXPECT_EQ(text, "abcde") << "code " << code;
    EXPECT_EQ(field(5), "abcde") << "code " << code;
  }
  EXPECT_EQ(m.terminal.beeps(), 0);
}

TEST_F(Fields, EscThatEmptiesTheTextShowsTheEmptiedField) {
  text = "ATDP";
  EXPECT_EQ(edit(10, "", "xy\x1b"), FieldEnd::kEsc);
  EXPECT_EQ(text, "");
  EXPECT_EQ(field(10), Repeat("▒", 10));
  EXPECT_EQ(m.con.CursorRow(), 6);
  EXPECT_EQ(m.con.CursorColumn(), 1);
}

TEST_F(Fields, ANegativeWidthIsAnIllegalFunctionCall) {
  EXPECT_EQ(ErrorOf([&] { EditField(m.con, -1, "", text); }), 5);
}

// The terminal is told while the field takes keys (so that a paste may go into it), and told
// that it no longer does on every way out: ENTER, ESC, and a program end while it waits.
TEST(FieldKeysTest, TheTerminalKnowsWhileAFieldTakesKeys) {
  struct Recording final : Terminal {
    std::deque<Key> keys;
    std::vector<bool> openAtRead;
    bool open = false;
    void present(const Screen&) override {}
    void beep() override {}
    bool interactive() const override { return true; }
    void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}
    void setFieldOpen(bool isOpen) override { open = isOpen; }
    std::optional<Key> readKey(std::chrono::milliseconds) override {
      openAtRead.push_back(open);
      // Running out of keys ends the edit the way a signal would, which covers the third way out.
      if (keys.empty()) throw ProgramEnd{0};  // as a signal ends a wait
      const Key key = keys.front();
      keys.pop_front();
      return key;
    }
  };
  for (const char* typed : {"ab\r", "ab\x1b", "ab"}) {
    Recording terminal;
    FakeClock clock;
    Console con(terminal, clock);
    for (const char* c = typed; *c; ++c) terminal.keys.push_back(Key::Char(*c));
    std::string text;
    try {
      EditField(con, 10, "", text);
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(terminal.openAtRead, std::vector<bool>(terminal.openAtRead.size(), true)) << typed;
    // Two typed keys plus the read that ends the edit make at least three reads for each script.
    EXPECT_GE(terminal.openAtRead.size(), 3u) << typed;
    EXPECT_FALSE(terminal.open) << typed;
  }
}

}  // namespace
}  // namespace vox::test
