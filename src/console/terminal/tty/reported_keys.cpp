#include "console/terminal/tty/reported_keys.hpp"

#include <charconv>
#include <vector>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/pc_keys.hpp"
#include "console/terminal/tty/sequence_keys.hpp"

namespace vox {
namespace {

using namespace pc;

// The numbers the protocol gives the keys that are not text.
constexpr int kEscape = 27;
constexpr int kEnterCode = 13;
constexpr int kTabCode = 9;
constexpr int kBackspaceCode = 127;
constexpr int kF13 = 57376;  // to F35, 57398
constexpr int kKeypad0 = 57399;
constexpr int kKeypadEnter = 57414;
constexpr int kKeypadLeft = 57417;  // then Right, Up, Down, PgUp, PgDn, Home, End, Ins, Del
constexpr int kKeypadBegin = 57427;
// A key's release, as the protocol's event types number it.
constexpr int kRelease = 3;

std::optional<int> Number(std::string_view text, int empty) {
  if (text.empty()) return empty;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 0x10FFFF) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The control character that Ctrl gives with an ASCII key, as the legacy terminals send it.
std::optional<std::uint8_t> ControlCharacter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  switch (c) {
    case ' ':
    case '2':
    case '@':
      return 0;
    case '3':
    case '[':
      return 27;
    case '4':
    case '\\':
      return 28;
    case '5':
    case ']':
      return 29;
    case '6':
    case '^':
    case '~':
      return 30;
    case '7':
    case '/':
    case '_':
      return 31;
    case '8':
    case '?':
      return 127;
    default:
      return std::nullopt;
  }
}

std::optional<Input> Keyed(std::optional<Key> key) {
  if (!key) return std::nullopt;
  return Input::OfKey(*key);
}

// An ASCII key with modifiers, as the same key reaches the program from a legacy terminal.
std::optional<Input> TextKey(char c, int mods) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (mods & kAlt) return Keyed(AltKey(c));
  if (mods & kCtrl) {
    const std::optional<std::uint8_t> control = ControlCharacter(c);
    if (!control) return Input::OfKey(Key::Char(static_cast<std::uint8_t>(c)));
    switch (*control) {
      case 3:
      case 26:
      case 28:
        return Input{Input::Kind::kSignalKey, false, Key::Char(*control), {}};
      case 0:
        return Input::OfKey(Key::Extended(scan::kCtrl2));
      case 127:
        return Input::OfKey(Key::Char(kBackspace));
      default:
        return Input::OfKey(Key::Char(*control));
    }
  }
  if ((mods & kShift) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Input::OfKey(Key::Char(static_cast<std::uint8_t>(c)));
}

std::optional<Input> KeyOfCode(int code, int mods) {
  switch (code) {
    case kEscape:
      return Input::OfKey((mods & kAlt) ? Key::Extended(1) : Key::Char(kEsc));
    case kEnterCode:
    case kKeypadEnter:
      // Alt+ENTER is no key the console delivers; with Ctrl or Shift it is ENTER, as the
      // legacy terminals send it.
      return (mods & kAlt) ? std::nullopt : std::optional(Input::OfKey(Key::Char(kEnter)));
    case kTabCode:
      if (mods & kAlt) return std::nullopt;
      return Input::OfKey((mods & kShift) ? Key::Extended(scan::kShiftTab) : Key::Char(kTab));
    case kBackspaceCode:
      return Input::OfKey((mods & kAlt) ? Key::Extended(14) : Key::Char(kBackspace));
    case kKeypadBegin:
      return Input::OfKey(Key::Extended(kKeypadCentre));
    default:
      break;
  }
  if (code >= 32 && code < 127) return TextKey(static_cast<char>(code), mods);
  // The keypad's digits and signs as the characters they type.
  static constexpr std::string_view kKeypadText = "0123456789./*-+";
  if (code >= kKeypad0 && code < kKeypad0 + static_cast<int>(kKeypadText.size())) {
    return Input::OfKey(Key::Char(static_cast<std::uint8_t>(kKeypadText[code - kKeypad0])));
  }
  if (code == kKeypadEnter + 1) return Input::OfKey(Key::Char('='));
  if (code == kKeypadEnter + 2) return Input::OfKey(Key::Char(','));
  static constexpr CursorKey kKeypadCursor[] = {kLeftKey, kRightKey, kUpKey,  kDownKey, kPgUpKey,
                                                kPgDnKey, kHomeKey,  kEndKey, kInsKey,  kDelKey};
  if (code >= kKeypadLeft && code < kKeypadLeft + 10) {
    return Input::OfKey(Cursor(kKeypadCursor[code - kKeypadLeft], mods));
  }
  // F13-F24 are the shifted F1-F12, as xterm numbers them.
  if (code >= kF13 && code < kF13 + 12)
    return Input::OfKey(Function(code - kF13 + 1, mods | kShift));
  // A text key beyond ASCII: its character, where the code page has it; with Alt, no PC key.
  if (code >= 0x80 && (code < 0xE000 || code > 0xF8FF) && !(mods & kAlt)) {
    if (const std::optional<std::uint8_t> c = UnicodeToCp437(static_cast<char32_t>(code))) {
      return Input::OfKey(Key::Char(*c));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Input> ReportedKey(std::string_view body) {
  if (body.size() < 2 || body[0] < '0' || body[0] > '9') return std::nullopt;
  const char final = body.back();
  const std::vector<std::string_view> fields = Split(body.substr(0, body.size() - 1), ';');
  std::string_view codeField, modifierField;
  if (final == 'u' && fields.size() <= 3) {
    codeField = fields[0];
    if (fields.size() > 1) modifierField = fields[1];
  } else if (final == '~' && fields.size() == 3 && fields[0] == "27") {
    modifierField = fields[1];
    codeField = fields[2];
  } else {
    return std::nullopt;
  }
  // After colons, the code's field may carry alternate keys, the modifiers' field the event.
  const std::vector<std::string_view> codeParts = Split(codeField, ':');
  const std::vector<std::string_view> modifierParts = Split(modifierField, ':');
  const std::optional<int> code = Number(codeParts[0], -1);
  const std::optional<int> modifiers = Number(modifierParts[0], 1);
  const std::optional<int> event = Number(modifierParts.size() > 1 ? modifierParts[1] : "", 1);
  if (!code || *code < 0 || !modifiers || *modifiers < 1 || !event || *event == kRelease) {
    return std::nullopt;
  }
  return KeyOfCode(*code, (*modifiers - 1) & 7);
}

}  // namespace vox
