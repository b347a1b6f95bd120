#include "console/terminal/tty/sequence_keys.hpp"

#include <charconv>
#include <vector>

#include "console/terminal/tty/pc_keys.hpp"

namespace vox {

using namespace pc;

namespace {

// The largest number a key's parameter holds: the kitty keyboard protocol numbers keys by
// their code points.
constexpr int kLargestParameter = 0x10FFFF;

// The parameters of a sequence; nothing when one is not a plain number.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values;
  while (true) {
    const auto semicolon = text.find(';');
    const std::string_view part = text.substr(0, semicolon);
    int value = 0;
    if (!part.empty()) {
      const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
      if (error != std::errc() || end != part.data() + part.size() || value > kLargestParameter) {
        return std::nullopt;
      }
    }
    values.push_back(value);
    if (semicolon == std::string_view::npos) return values;
    text.remove_prefix(semicolon + 1);
  }
}

// The modifier bits of the parameter after the key's own (xterm's "1;5C").
int ModifierBits(const std::vector<int>& params) {
  return params.size() >= 2 && params[1] >= 1 ? (params[1] - 1) & 7 : 0;
}

std::optional<Key> LetterKey(char final, int mods) {
  switch (final) {
    case 'A':
      return Cursor(kUpKey, mods);
    case 'B':
      return Cursor(kDownKey, mods);
    case 'C':
      return Cursor(kRightKey, mods);
    case 'D':
      return Cursor(kLeftKey, mods);
    case 'H':
      return Cursor(kHomeKey, mods);
    case 'F':
      return Cursor(kEndKey, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Function(final - 'P' + 1, mods);
    case 'E':
    case 'G':
      return Key::Extended(kKeypadCentre);
    default:
      return std::nullopt;
  }
}

// The keys of "CSI n ~" (and rxvt's "CSI n ^", "$", "@").
std::optional<Key> TildeKey(int n, int mods, KeyProfile profile) {
  switch (n) {
    case 1:
    case 7:
      return Cursor(kHomeKey, mods);
    case 2:
      return Cursor(kInsKey, mods);
    case 3:
      return Cursor(kDelKey, mods);
    case 4:
    case 8:
      return Cursor(kEndKey, mods);
    case 5:
      return Cursor(kPgUpKey, mods);
    case 6:
      return Cursor(kPgDnKey, mods);
    case 57427:  // the keypad's centre key in the kitty keyboard protocol
      return Key::Extended(kKeypadCentre);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return Function(n - 10, mods);
  if (n >= 17 && n <= 21) return Function(n - 11, mods);
  // The numbers of F11 and up, with the gaps of the VT220 keyboard.
  static constexpr int kHighKeys[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 10; ++i) {
    if (kHighKeys[i] != n) continue;
    if (profile == KeyProfile::kRxvt) {
      // F11 and F12 send what Shift+F1 and Shift+F2 send, so these are the shifted F1-F10
      // unless a modifier of rxvt's own says F11 or F12.
      if (i < 2 && mods != 0) return Function(11 + i, mods);
      return Function(1 + i, mods | kShift);
    }
    if (i < 2) return Function(11 + i, mods);
    return Function(i - 1, mods | kShift);  // F13-F20: Shift+F1-F8
  }
  return std::nullopt;
}

// st's editing keys where the keypad is not in application mode: it sends the editing
// commands the keys name (Insert sets insert mode, Delete deletes a character, Shift+Home
// erases the screen...), which no other terminal sends as keys.
std::optional<Key> EditingKey(std::string_view params, char final) {
  struct Form {
    std::string_view params;
    char final;
    Key key;
  };
  static constexpr Form kForms[] = {
      {"4", 'h', Key::Extended(kInsKey.plain)},   // Insert
      {"4", 'l', Key::Extended(kInsKey.plain)},   // Shift+Insert
      {"", 'L', Key::Extended(kInsKey.ctrl)},     // Ctrl+Insert
      {"", 'P', Key::Extended(kDelKey.plain)},    // Delete
      {"2", 'K', Key::Extended(kDelKey.plain)},   // Shift+Delete
      {"", 'M', Key::Extended(kDelKey.ctrl)},     // Ctrl+Delete
      {"2", 'J', Key::Extended(kHomeKey.plain)},  // Shift+Home
      {"", 'K', Key::Extended(kEndKey.plain)},    // Shift+End
      {"", 'J', Key::Extended(kEndKey.ctrl)},     // Ctrl+End
  };
  for (const Form& form : kForms) {
    if (form.params == params && form.final == final) return form.key;
  }
  return std::nullopt;
}

}  // namespace

bool IsAnswerShaped(std::string_view body) {
  if (body.empty()) return false;
  if (std::string_view("<=>?").find(body[0]) != std::string_view::npos) return true;
  // A cursor position report: row ; column R.
  if (body.back() != 'R') return false;
  const std::optional<std::vector<int>> params = Parameters(body.substr(0, body.size() - 1));
  return params && params->size() == 2 && body[0] != ';' && body[body.size() - 2] != ';';
}

std::optional<Key> CsiKey(std::string_view body, KeyProfile profile, bool kittyKeys) {
  if (body.size() == 2 && body[0] == '[') {
    if (body[1] >= 'A' && body[1] <= 'E') return Function(body[1] - 'A' + 1, 0);
    return std::nullopt;
  }
  if (body.empty()) return std::nullopt;
  const char final = body.back();
  const std::string_view paramText = body.substr(0, body.size() - 1);
  // A private marker (mouse reports, device answers) names no key.
  if (!paramText.empty() && std::string_view("<=>?").find(paramText[0]) != std::string_view::npos) {
    return std::nullopt;
  }
  // The kitty keyboard protocol sends F1 as CSI P, st its Delete.
  const bool kittyF1 = kittyKeys && paramText.empty() && final == 'P';
  if (!kittyF1) {
    if (const std::optional<Key> key = EditingKey(paramText, final)) return key;
  }
  const std::optional<std::vector<int>> params = Parameters(paramText);
  if (!params) return std::nullopt;
  const int mods = ModifierBits(*params);

  switch (final) {
    case 'Z':
      return Key::Extended(scan::kShiftTab);
    case '~':
      return TildeKey((*params)[0], mods, profile);
    case '^':
      return TildeKey((*params)[0], mods | kCtrl, profile);
    case '$':
      return TildeKey((*params)[0], mods | kShift, profile);
    case '@':
      return TildeKey((*params)[0], mods | kCtrl | kShift, profile);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      return LetterKey(static_cast<char>(final - 'a' + 'A'), mods | kShift);  // rxvt Shift
    default:
      // "CSI A" and "CSI 1;5A" alike; a first parameter other than 1 names no key.
      if (params->size() > 1 && (*params)[0] > 1) return std::nullopt;
      return LetterKey(final, mods);
  }
}

std::optional<Key> Ss3Key(std::string_view body) {
  const char final = body.back();
  const std::optional<std::vector<int>> params = Parameters(body.substr(0, body.size() - 1));
  if (!params) return std::nullopt;
  // Old xterms put the modifier alone before the final byte ("ESC O 2 P").
  const int mods =
      params->size() == 1 ? ((*params)[0] > 1 ? ((*params)[0] - 1) & 7 : 0) : ModifierBits(*params);
  if (final >= 'a' && final <= 'd') {
    return LetterKey(static_cast<char>(final - 'a' + 'A'), mods | kCtrl);  // rxvt Ctrl
  }
  if (final == 'M') return Key::Char(kEnter);
  // The keypad in application mode: * + , - . / and the digits.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y')
    return Key::Char(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  if (final == 'X') return Key::Char('=');
  return LetterKey(final, mods);
}

std::optional<Key> WithAlt(std::optional<Key> key) {
  if (!key || !key->isExtended()) return key;
  const std::uint8_t code = key->scan;
  for (const CursorKey& k : kCursorKeys) {
    if (code == k.plain || code == k.ctrl) return Key::Extended(k.alt);
  }
  for (int i = 0; i < 10; ++i) {
    const int plain = scan::kF1 + i, shifted = scan::kShiftF1 + i, ctrl = scan::kCtrlF1 + i;
    if (code == plain || code == shifted || code == ctrl) return Function(i + 1, kAlt);
  }
  for (int i = 0; i < 2; ++i) {
    if (code == scan::kF11 + i || code == scan::kShiftF11 + i || code == scan::kCtrlF11 + i) {
      return Function(11 + i, kAlt);
    }
  }
  return key;
}

std::optional<Key> AltKey(char c) {
  if (c == '\x7f' || c == '\b') return Key::Extended(14);  // Alt+Backspace
  if (c == '\x1b') return Key::Extended(1);                // Alt+Esc
  if (const std::uint8_t code = AltScanCode(c)) return Key::Extended(code);
  return std::nullopt;
}

}  // namespace vox
