#pragma once

#include <cstdint>
#include <string>

namespace vox {

// One key as the PC keyboard reports it: an ordinary key carries its character code; an
// extended key carries character 0 and its scan code. Ctrl+Break is character 0 with scan 0,
// a pair no other key produces.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;

  static constexpr Key Char(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key Extended(std::uint8_t scanCode) { return Key{0, scanCode}; }
  static constexpr Key CtrlBreak() { return Key{0, 0}; }

  constexpr bool isExtended() const { return ch == 0 && scan != 0; }
  constexpr bool isCtrlBreak() const { return ch == 0 && scan == 0; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Character codes with a meaning of their own somewhere in the program.
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

// Scan codes of the standard PC keyboard.
namespace scan {
inline constexpr std::uint8_t kCtrl2 = 3;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1-F10 are 84-93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1-F10 are 94-103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1-F10 are 104-113
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1..9, 0, -, = are 120-131
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139;
inline constexpr std::uint8_t kAltF12 = 140;
inline constexpr std::uint8_t kAltC = 46;
}  // namespace scan

// The extended keys the console hands on; every other scan code is dropped as if no key had
// been pressed, so that keys the program never expects cannot reach it.
constexpr bool IsDeliveredScanCode(std::uint8_t code) {
  return code == 3 || (code >= 15 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 59 && code <= 68) || code == 71 || code == 72 ||
         code == 73 || code == 75 || code == 77 || (code >= 79 && code <= 140);
}

// An extended key as PollKey returns it: the character 0 and the scan code.
inline std::string ExtendedKeyText(std::uint8_t scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The scan code that Alt gives with a letter (either case) or a digit row key, or 0 when
// there is none.
std::uint8_t AltScanCode(char c);

}  // namespace vox
