#pragma once

#include <array>
#include <cstdint>

#include "console/screen/keys.hpp"

namespace vox::pc {

// Modifier bits as terminals number them: the parameter is 1 + the bits.
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// A key of the cursor block with its scan codes alone, with Ctrl and with Alt; Shift changes
// none of them on the PC.
struct CursorKey {
  std::uint8_t plain, ctrl, alt;
};
inline constexpr CursorKey kUpKey{72, 141, 152};
inline constexpr CursorKey kDownKey{80, 145, 160};
inline constexpr CursorKey kLeftKey{75, 115, 155};
inline constexpr CursorKey kRightKey{77, 116, 157};
inline constexpr CursorKey kHomeKey{71, 119, 151};
inline constexpr CursorKey kEndKey{79, 117, 159};
inline constexpr CursorKey kPgUpKey{73, 132, 153};
inline constexpr CursorKey kPgDnKey{81, 118, 161};
inline constexpr CursorKey kInsKey{82, 146, 162};
inline constexpr CursorKey kDelKey{83, 147, 163};
inline constexpr std::array<CursorKey, 10> kCursorKeys = {
    kUpKey, kDownKey, kLeftKey, kRightKey, kHomeKey, kEndKey, kPgUpKey, kPgDnKey, kInsKey, kDelKey};

// The keypad's centre key (5 without Num Lock), which the console never delivers.
inline constexpr std::uint8_t kKeypadCentre = 76;

constexpr Key Cursor(const CursorKey& key, int mods) {
  if (mods & kAlt) return Key::Extended(key.alt);
  if (mods & kCtrl) return Key::Extended(key.ctrl);
  return Key::Extended(key.plain);
}

// Function key n (1-12) with modifiers.
constexpr Key Function(int n, int mods) {
  if (n >= 11) {
    const int i = n - 11;
    if (mods & kAlt) return Key::Extended(static_cast<std::uint8_t>(scan::kAltF11 + i));
    if (mods & kCtrl) return Key::Extended(static_cast<std::uint8_t>(scan::kCtrlF11 + i));
    if (mods & kShift) return Key::Extended(static_cast<std::uint8_t>(scan::kShiftF11 + i));
    return Key::Extended(static_cast<std::uint8_t>(scan::kF11 + i));
  }
  const int i = n - 1;
  if (mods & kAlt) return Key::Extended(static_cast<std::uint8_t>(scan::kAltF1 + i));
  if (mods & kCtrl) return Key::Extended(static_cast<std::uint8_t>(scan::kCtrlF1 + i));
  if (mods & kShift) return Key::Extended(static_cast<std::uint8_t>(scan::kShiftF1 + i));
  return Key::Extended(static_cast<std::uint8_t>(scan::kF1 + i));
}

}  // namespace vox::pc
