#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/keys.hpp"

namespace vox {

// One step of a scripted run: a key pressed, or, at a mark, the screen saved under a name.
struct ScriptStep {
  Key key;
  std::string mark;  // empty for a key

  static ScriptStep Press(Key key) { return {key, {}}; }
  static ScriptStep Mark(std::string name) { return {Key{}, std::move(name)}; }
  bool isMark() const { return !mark.empty(); }
  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// A key script that cannot be read: where (line and column from 1, columns counting
// characters) and why.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(int line, int column, const std::string& message);
  int line;
  int column;
  std::string message;
};

// Reads a key script: words apart by blanks and line ends, each made of
//   @name      the screen is saved as `name` (letters, digits, '-' and '_'; each name once)
//   #...       a comment to the end of the line
//   <Name>     a named key, case aside: Enter, Esc, Space, Tab, Backspace, Up, Down, Left,
//              Right, Home, End, PgUp, PgDn, Ins, Del, F1-F12, Shift+Tab, Shift+, Ctrl+ and
//              Alt+F1-F12, Ctrl+A-Z, Ctrl+Left, Ctrl+Right, Ctrl+Home, Ctrl+End, Ctrl+PgUp,
//              Ctrl+PgDn, Ctrl+PrtSc, Ctrl+2, Ctrl+Break, Alt+ a letter, a digit, - or =
//   <c>        the one character c as a key: <<>, <@>, <#>
//   <...>xN    that key N times, N from 1 to 999
//   any other character, typed as a key (the script is UTF-8; code page 437 characters only)
// '@' and '#' have their meaning at the start of a word only; keys and text may follow one
// another within a word (C:\COMMS<Enter>). Throws KeyScriptError at the first fault.
std::vector<ScriptStep> ParseKeyScript(std::string_view text);

// The key of a name as written between angle brackets, case aside, if there is one.
std::optional<Key> NamedKey(std::string_view name);

}  // namespace vox
