/*
 * Turns a UTF-8 key script into a list of steps. Parser first decodes the whole text into code
 * points tagged with line and column. It then walks them word by word, passing comments, marks and
 * words to their own readers, which append presses and marks to one step list. NamedKey tries the
 * character names, the extended names, the function keys and the Ctrl and Alt forms in turn. Every
 * fault throws a KeyScriptError at the offending character's position, so parsing stops at the
 * first one.
 */
#include "tools/shot/key_script.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "console/screen/ascii.hpp"
#include "console/screen/cp437.hpp"

namespace vox {
namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Larger repeat counts are refused; the running count is held at one more than this, so a long run
// of digits cannot overflow.
constexpr int kMostRepeats = 999;
constexpr std::size_t kLongestMarkName = 64;

struct NamedScan {
  std::string_view name;
  std::uint8_t scan;
};

// Extended keys that have a name of their own.
constexpr NamedScan kExtendedNames[] = {
    {"UP", scan::kUp},
    {"DOWN", scan::kDown},
    {"LEFT", scan::kLeft},
    {"RIGHT", scan::kRight},
    {"HOME", scan::kHome},
    {"END", scan::kEnd},
    {"PGUP", scan::kPgUp},
    {"PGDN", scan::kPgDn},
    {"INS", scan::kIns},
    {"DEL", scan::kDel},
    {"SHIFT+TAB", scan::kShiftTab},
    {"CTRL+2", scan::kCtrl2},
    {"CTRL+PRTSC", scan::kCtrlPrtSc},
    {"CTRL+LEFT", scan::kCtrlLeft},
    {"CTRL+RIGHT", scan::kCtrlRight},
    {"CTRL+END", scan::kCtrlEnd},
    {"CTRL+PGDN", scan::kCtrlPgDn},
    {"CTRL+HOME", scan::kCtrlHome},
    {"CTRL+PGUP", scan::kCtrlPgUp},
};

// Here the scan field holds a character code, used with Key::Char.
constexpr NamedScan kCharacterNames[] = {
    {"ENTER", kEnter}, {"ESC", kEsc}, {"SPACE", ' '}, {"TAB", kTab}, {"BACKSPACE", kBackspace},
};

// F1-F12 with no modifier, Shift, Ctrl and Alt: the first scan code of F1-F10, and of F11-F12.
struct FunctionRow {
  std::string_view prefix;
  std::uint8_t f1, f11;
};
constexpr FunctionRow kFunctionRows[] = {
    {"", scan::kF1, scan::kF11},
    {"SHIFT+", scan::kShiftF1, scan::kShiftF11},
    {"CTRL+", scan::kCtrlF1, scan::kCtrlF11},
    {"ALT+", scan::kAltF1, scan::kAltF11},
};

// The unmodified row's empty prefix matches every name, but its rest is too long unless the name
// is a bare F1 to F12. "F0" and a leading zero, as in "F01", are refused. F1-F10 count up from the
// row's F1 code and F11-F12 from its F11 code, so "ALT+F12" gives the Alt F11 code plus 1.
std::optional<Key> FunctionKey(std::string_view name) {
  for (const FunctionRow& row : kFunctionRows) {
    if (!name.starts_with(row.prefix)) continue;
    const std::string_view rest = name.substr(row.prefix.size());
    if (rest.size() < 2 || rest.size() > 3 || rest[0] != 'F') continue;
    int n = 0;
    for (char c : rest.substr(1)) {
      if (!IsDigit(c)) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (rest[1] == '0') return std::nullopt;
    if (n >= 1 && n <= 10) return Key::Extended(static_cast<std::uint8_t>(row.f1 + n - 1));
    if (n == 11 || n == 12) return Key::Extended(static_cast<std::uint8_t>(row.f11 + n - 11));
  }
  return std::nullopt;
}

std::string CodePointName(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return hex;
}

// The code page 437 code that types a character, or a reason why none does.
std::uint8_t TypedCode(char32_t c, int line, int column) {
  // Control characters are refused here and must be written as named keys.
  if (c < 0x20 || c == 0x7F) {
    throw KeyScriptError(line, column,
                         "the control character " + CodePointName(c) +
                             " cannot be typed: name its key, as in <Tab>");
  }
  const std::optional<std::uint8_t> code = UnicodeToCp437(c);
  if (!code) {
    throw KeyScriptError(line, column,
                         "the character " + CodePointName(c) + " is not in code page 437");
  }
  return *code;
}

bool IsMarkNameChar(char32_t c) { return IsDigit(c) || IsLetter(c) || c == '-' || c == '_'; }

// The script as code points, each with its line and column.
struct ScriptChar {
  char32_t c;
  int line, column;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) { Decode(); }

  std::vector<ScriptStep> Parse() {
    while (SkipBlanks()) {
      // '#' and '@' have their meaning only here, at the start of a word; inside a word, Word
      // types them as text.
      const ScriptChar& first = chars_[at_];
      if (first.c == '#') {
        while (at_ < chars_.size() && chars_[at_].c != '\n') ++at_;
      } else if (first.c == '@') {
        Mark();
      } else {
        Word();
      }
    }
    // steps_ is moved out, so Parse is called once per Parser, as ParseKeyScript does.
    return std::move(steps_);
  }

 private:
  [[noreturn]] void Fail(const ScriptChar& where, const std::string& message) const {
    throw KeyScriptError(where.line, where.column, message);
  }

  // Columns count code points, not bytes; a line end starts the next line at column 1, and a '\r'
  // counts as a column. Decoding fails at the position reached when a bad sequence is met.
  void Decode() {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < text_.size();) {
      const std::optional<char32_t> cp = NextCodePoint(text_, i);
      if (!cp) throw KeyScriptError(line, column, "not UTF-8 text");
      chars_.push_back({*cp, line, column});
      if (*cp == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
  }

  // False at the end of the script.
  bool SkipBlanks() {
    while (at_ < chars_.size() && IsBlank(chars_[at_].c)) ++at_;
    return at_ < chars_.size();
  }
  bool AtWordEnd() const { return at_ >= chars_.size() || IsBlank(chars_[at_].c); }

  void Mark() {
    const ScriptChar at = chars_[at_++];
    std::string name;
    while (at_ < chars_.size() && IsMarkNameChar(chars_[at_].c)) {
      name += static_cast<char>(chars_[at_++].c);
    }
    if (name.empty()) Fail(at, "'@' needs a screen name: letters, digits, '-' or '_'");
    if (name.size() > kLongestMarkName) {
      Fail(at, "a screen name has at most " + std::to_string(kLongestMarkName) + " characters");
    }
    // A mark may be followed straight by a bracketed key, as in "@menu<Enter>"; Parse then reads
    // the rest as a new word.
    if (!AtWordEnd() && chars_[at_].c != '<') {
      Fail(chars_[at_], "a screen name has only letters, digits, '-' and '_'");
    }
    // marks_ keeps the line where each name was first used, for the message on a repeat.
    if (const auto [it, added] = marks_.emplace(name, at.line); !added) {
      Fail(at, "the screen name '" + name + "' is used twice (first on line " +
                   std::to_string(it->second) + ")");
    }
    steps_.push_back(ScriptStep::Mark(name));
  }

  void Word() {
    while (!AtWordEnd()) {
      if (chars_[at_].c == '<') {
        BracketKey();
      } else {
        TextChar();
      }
    }
  }

  void TextChar() {
    const ScriptChar& ch = chars_[at_++];
    steps_.push_back(ScriptStep::Press(Key::Char(TypedCode(ch.c, ch.line, ch.column))));
  }

  void BracketKey() {
    const ScriptChar open = chars_[at_++];
    std::optional<Key> key;
    // One character between the brackets stands for itself, '<' and '>' included.
    if (at_ + 1 < chars_.size() && chars_[at_ + 1].c == '>' && chars_[at_].c != '\n') {
      const ScriptChar& inside = chars_[at_];
      key = Key::Char(TypedCode(inside.c, inside.line, inside.column));
      at_ += 2;
    } else {
      std::string name;
      while (at_ < chars_.size() && chars_[at_].c != '>') {
        // A blank or another '<' before the '>' means the bracket was left open.
        if (IsBlank(chars_[at_].c) || chars_[at_].c == '<') Fail(open, "'<' without its '>'");
        // Kept as UTF-8 so that an unknown name is quoted whole in the message.
        AppendUtf8(name, chars_[at_++].c);
      }
      if (at_ >= chars_.size()) Fail(open, "'<' without its '>'");
      ++at_;
      if (name.empty()) Fail(open, "'<>' names no key");
      key = NamedKey(name);
      if (!key) Fail(open, "unknown key <" + name + ">");
    }
    steps_.push_back(ScriptStep::Press(*key));
    Repeat(*key);
  }

  // "xN" right after a key presses it N times in all.
  void Repeat(Key key) {
    // Only bracketed keys repeat, and only with a digit after the 'x'; otherwise the 'x' is typed
    // as text. "<Up>x3" gives three presses: the one already added plus two.
    if (at_ + 1 >= chars_.size() || (chars_[at_].c != 'x' && chars_[at_].c != 'X') ||
        !IsDigit(chars_[at_ + 1].c)) {
      return;
    }
    const ScriptChar x = chars_[at_++];
    long count = 0;
    while (at_ < chars_.size() && IsDigit(chars_[at_].c)) {
      // "x0" gives 0 and "x5000" stops at 1000, so both are refused below.
      count = std::min<long>(count * 10 + (chars_[at_++].c - '0'), kMostRepeats + 1);
    }
    if (count < 1 || count > kMostRepeats) {
      Fail(x, "a key is repeated 1 to " + std::to_string(kMostRepeats) + " times");
    }
    for (long i = 1; i < count; ++i) steps_.push_back(ScriptStep::Press(key));
  }

  std::string_view text_;
  std::vector<ScriptChar> chars_;
  std::size_t at_ = 0;
  std::vector<ScriptStep> steps_;
  std::map<std::string, int> marks_;  // name, line
};

}  // namespace

// what() carries the full "line, column: message" text, and the parts are also kept apart for
// callers.
KeyScriptError::KeyScriptError(int line, int column, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + message),
      line(line),
      column(column),
      message(message) {}

std::optional<Key> NamedKey(std::string_view name) {
  const std::string upper = UpperAscii(name);
  for (const NamedScan& n : kCharacterNames) {
    if (upper == n.name) return Key::Char(n.scan);
  }
  for (const NamedScan& n : kExtendedNames) {
    if (upper == n.name) return Key::Extended(n.scan);
  }
  if (auto key = FunctionKey(upper)) return key;
  if (upper == "CTRL+BREAK") return Key::CtrlBreak();
  // Ctrl with one letter gives that letter's control code: "CTRL+A" is 1 and "CTRL+Z" is 26.
  // Longer Ctrl names were already matched in the extended table.
  if (upper.size() == 6 && upper.starts_with("CTRL+") && IsLetter(upper[5])) {
    return Key::Char(static_cast<std::uint8_t>(upper[5] - 'A' + 1));
  }
  if (upper.size() == 5 && upper.starts_with("ALT+")) {
    // AltScanCode gives 0 for a character with no Alt key, and the name is then unknown.
    if (const std::uint8_t code = AltScanCode(upper[4]); code != 0) return Key::Extended(code);
  }
  return std::nullopt;
}

std::vector<ScriptStep> ParseKeyScript(std::string_view text) { return Parser(text).Parse(); }

}  // namespace vox
