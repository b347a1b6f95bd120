/*
 * Tests ParseKeyScript, which turns a text script into ScriptSteps: key presses and named marks.
 * Small builders make the expected steps: Ch and Code press a plain character key, Ext presses an
 * extended key by scan code, and Mark names a screen. The first test compares parsed steps for key
 * names, repeat counts, marks, comments and UTF-8 text mapped to code page 437. The second checks
 * that each bad script throws KeyScriptError carrying the line and column of the fault, a message,
 * and a what() text that starts with that line and column.
 */
#include "tools/shot/key_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vox::test {
namespace {

// The cast through uint8_t turns a negative char into its byte value, 128 to 255.
ScriptStep Ch(char c) { return ScriptStep::Press(Key::Char(static_cast<std::uint8_t>(c))); }
// Code builds the same kind of key as Ch, so Code(13) and Ch('\r') compare equal.
ScriptStep Code(int code) { return ScriptStep::Press(Key::Char(static_cast<std::uint8_t>(code))); }
ScriptStep Ext(int scan) {
  return ScriptStep::Press(Key::Extended(static_cast<std::uint8_t>(scan)));
}
ScriptStep Mark(const char* name) { return ScriptStep::Mark(name); }

std::vector<ScriptStep> Chars(std::string_view text) {
  std::vector<ScriptStep> steps;
  for (char c : text) steps.push_back(Ch(c));
  return steps;
}

// The left vector is taken by value and b is appended to it, which lets Chars output be joined
// with other steps.
std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Marks print as @name and keys as [ch,scan] in decimal, so a failure message shows exactly which
// codes differ.
std::string Describe(const std::vector<ScriptStep>& steps) {
  std::string out;
  for (const ScriptStep& s : steps) {
    out += s.isMark() ? "@" + s.mark
                      : "[" + std::to_string(s.key.ch) + "," + std::to_string(s.key.scan) + "]";
    out += ' ';
  }
  return out;
}

struct Case {
  const char* script;
  std::vector<ScriptStep> steps;
};

TEST(KeyScript, ReadsKeysTextAndMarks) {
  // Blanks, tabs and line breaks only separate tokens and are never typed. A space is typed only
  // through <Space> or < >. Key names ignore case. xN repeats the key before it only when it
  // follows '>' directly and N is all digits. Otherwise x is plain text, as in "<Enter>xy" and
  // "<Enter> x5". '@' starts a mark, and '#' starts a comment that runs to the end of the line,
  // only at the start of a token. Inside "a@b a#b" both are typed.
  const Case cases[] = {
      {"", {}},
      {"  \n\t\r\n ", {}},
      {"abc", Chars("abc")},
      {"ab cd", Chars("abcd")},
      {"<Enter>", {Code(13)}},
      {"<enter> <ENTER> <eNtEr>", {Code(13), Code(13), Code(13)}},
      {"<Esc><Space><Tab><Backspace>", {Code(27), Code(32), Code(9), Code(8)}},
      {"<Enter>x3", {Code(13), Code(13), Code(13)}},
      {"<Up>X2", {Ext(72), Ext(72)}},
      {"<Enter>x1", {Code(13)}},
      {"<Enter>x999", std::vector<ScriptStep>(999, Code(13))},
      {"<Enter>x", {Code(13), Ch('x')}},
      {"<Enter>xy", {Code(13), Ch('x'), Ch('y')}},
      {"<Enter> x5", {Code(13), Ch('x'), Ch('5')}},
      {"<Up><Down><Left><Right>", {Ext(72), Ext(80), Ext(75), Ext(77)}},
      {"<Home><End><PgUp><PgDn><Ins><Del>", {Ext(71), Ext(79), Ext(73), Ext(81), Ext(82), Ext(83)}},
      {"<F1><F10><F11><F12>", {Ext(59), Ext(68), Ext(133), Ext(134)}},
      {"<Shift+F1><Ctrl+F10><Alt+F1><Alt+F12>", {Ext(84), Ext(103), Ext(104), Ext(140)}},
      {"<Shift+F11><Ctrl+F12>", {Ext(135), Ext(138)}},
      {"<Shift+Tab><Ctrl+2><Ctrl+PrtSc>", {Ext(15), Ext(3), Ext(114)}},
      {"<Ctrl+Left><Ctrl+Right><Ctrl+End><Ctrl+PgDn><Ctrl+Home><Ctrl+PgUp>",
       {Ext(115), Ext(116), Ext(117), Ext(118), Ext(119), Ext(132)}},
      {"<Alt+C><alt+q><Alt+M><Alt+1><Alt+0><Alt+=>",
       {Ext(46), Ext(16), Ext(50), Ext(120), Ext(129), Ext(131)}},
      {"<Ctrl+A><ctrl+z>", {Code(1), Code(26)}},
      {"<Ctrl+Break>", {ScriptStep::Press(Key::CtrlBreak())}},
      {"<<><>><@><#>< >", {Ch('<'), Ch('>'), Ch('@'), Ch('#'), Ch(' ')}},
      {"<<>x2", {Ch('<'), Ch('<')}},
      {"C:\\COMMS<Enter>", Chars("C:\\COMMS") + std::vector{Code(13)}},
      {"@intro <Enter> @modem", {Mark("intro"), Code(13), Mark("modem")}},
      {"@intro<Enter>", {Mark("intro"), Code(13)}},
      {"@Data_Write-2", {Mark("Data_Write-2")}},
      {"a@b a#b", Chars("a@ba#b")},
      {"# a comment <Bad>\nx", Chars("x")},
      {"x # the rest <Bad> @no\r\ny", Chars("xy")},
      {"\xE2\x96\x91\xC3\xA9", {Code(0xB0), Code(0x82)}},  // ░é
      {"line one\r\nline two", Chars("lineonelinetwo")},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    // The assignment sits inside ASSERT_NO_THROW, so a throwing script stops the test before any
    // comparison is made.
    ASSERT_NO_THROW(steps = ParseKeyScript(c.script)) << c.script;
    EXPECT_EQ(steps, c.steps) << c.script << "\n got " << Describe(steps) << "\nwant "
                              << Describe(c.steps);
  }
}

struct ErrorCase {
  const char* script;
  int line, column;
  const char* message;
};

TEST(KeyScript, RefusesAFaultWithItsLineAndColumn) {
  // The column points at the '<' of a bad key token, the '@' of a mark, the offending character of
  // a name, or the 'x' of a bad repeat. A count of 99999999999999999999 still reports the 1 to 999
  // range. Columns count characters, not bytes: after two three-byte ░ characters, <Bad> is at
  // column 3. After "<Enter>\n\n", three blanks and a tab, <Bad> is at column 5. The repeated mark
  // in "  @b @a" is at column 6.
  const ErrorCase cases[] = {
      {"<Entr>", 1, 1, "unknown key <Entr>"},
      {"ab <Enter", 1, 4, "'<' without its '>'"},
      {"<Enter x>", 1, 1, "'<' without its '>'"},
      {"<Enter\n>", 1, 1, "'<' without its '>'"},
      {"<Ent<er>", 1, 1, "'<' without its '>'"},
      {"<>", 1, 1, "'<>' names no key"},
      {"<F0> <F13>", 1, 1, "unknown key <F0>"},
      {"<F13>", 1, 1, "unknown key <F13>"},
      {"<F01>", 1, 1, "unknown key <F01>"},
      {"<Ctrl+1>", 1, 1, "unknown key <Ctrl+1>"},
      {"<Alt+!>", 1, 1, "unknown key <Alt+!>"},
      {"<Ctrl+AB>", 1, 1, "unknown key <Ctrl+AB>"},
      {"@", 1, 1, "'@' needs a screen name"},
      {"x @ y", 1, 3, "'@' needs a screen name"},
      {"@a.b", 1, 3, "a screen name has only letters, digits, '-' and '_'"},
      {"@a\n  @b @a", 2, 6, "the screen name 'a' is used twice (first on line 1)"},
      {"@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1, 1,
       "at most 64 characters"},
      {"<Enter>x0", 1, 8, "a key is repeated 1 to 999 times"},
      {"<Enter>x1000", 1, 8, "a key is repeated 1 to 999 times"},
      {"<Enter>x99999999999999999999", 1, 8, "a key is repeated 1 to 999 times"},
      {"ok\n\xE2\x82\xAC", 2, 1, "the character U+20AC is not in code page 437"},  // €
      {"<\xE2\x82\xAC>", 1, 2, "the character U+20AC is not in code page 437"},
      {"a\x01", 1, 2, "the control character U+0001 cannot be typed"},
      {"a\x7F", 1, 2, "the control character U+007F cannot be typed"},
      {"ok\n  \xFF", 2, 3, "not UTF-8 text"},
      {"\xC3", 1, 1, "not UTF-8 text"},
      {"\xC0\xAF", 1, 1, "not UTF-8 text"},                          // an overlong '/'
      {"\xED\xA0\x80", 1, 1, "not UTF-8 text"},                      // a surrogate
      {"\xE2\x96\x91\xE2\x96\x91<Bad>", 1, 3, "unknown key <Bad>"},  // columns count characters
      {"<Enter>\n\n   \t<Bad>", 3, 5, "unknown key <Bad>"},
  };
  for (const ErrorCase& c : cases) {
    try {
      ParseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& error) {
      EXPECT_EQ(error.line, c.line) << c.script;
      EXPECT_EQ(error.column, c.column) << c.script;
      // Only part of the message has to match, because find is used.
      EXPECT_NE(error.message.find(c.message), std::string::npos)
          << c.script << ": " << error.message;
      // rfind with position 0 returns 0 only when what() begins with "line L, column C: ".
      EXPECT_EQ(std::string(error.what())
                    .rfind("line " + std::to_string(c.line) + ", column " +
                               std::to_string(c.column) + ": ",
                           0),
                0u)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace vox::test
