/*
 * Reads the palette setting and builds the escape sequences that load the VGA colours into the
 * terminal's sixteen colours, and those that give the terminal its own back. Each ANSI colour from
 * 0 to 15 finds its VGA value through the PC order of colours. The Linux console gets one OSC P
 * per colour; other terminals get a single OSC 4 that lists all sixteen.
 */
#include "console/terminal/tty/palette.hpp"

#include <cstdio>
#include <cstring>

namespace vox {
namespace {

// The VGA text palette in PC order: 0 black ... 6 brown, 7 light grey, 8 dark grey ... 15
// white.
constexpr unsigned kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// PC colour numbers in ANSI order: the PC has blue where ANSI has red.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits pick the colour and 8 or more selects the bright half. For example, ANSI 9
// reads kVga[kPcOfAnsi[1] + 8].
unsigned VgaOfAnsi(int ansi) { return kVga[kPcOfAnsi[ansi & 7] + (ansi >= 8 ? 8 : 0)]; }

}  // namespace

std::optional<Palette> PaletteFromSetting(const char* value) {
  if (value == nullptr || *value == '\0') return Palette::kTerminals;
  // Only these two exact spellings match, so a value such as "Vga" gives nothing.
  if (std::strcmp(value, "vga") == 0 || std::strcmp(value, "VGA") == 0) return Palette::kVga;
  return std::nullopt;
}

std::string PaletteSetBytes(Palette palette, std::string_view term) {
  if (palette != Palette::kVga) return {};
  std::string out;
  char part[32];
  if (term == "linux") {
    for (int ansi = 0; ansi < 16; ++ansi) {
      // %X writes the index as one hex digit for 0-15, and %06X writes the colour as six hex
      // digits.
      std::snprintf(part, sizeof part, "\x1b]P%X%06X", ansi, VgaOfAnsi(ansi));
      out += part;
    }
    return out;
  }
  out = "\x1b]4";
  for (int ansi = 0; ansi < 16; ++ansi) {
    const unsigned rgb = VgaOfAnsi(ansi);
    // Each colour is split into three bytes, each written as two lowercase hex digits, and the
    // whole sequence is closed by ESC backslash.
    std::snprintf(part, sizeof part, ";%d;rgb:%02x/%02x/%02x", ansi, (rgb >> 16) & 0xFF,
                  (rgb >> 8) & 0xFF, rgb & 0xFF);
    out += part;
  }
  return out + "\x1b\\";
}

std::string PaletteResetBytes(Palette palette, std::string_view term) {
  if (palette != Palette::kVga) return {};
  // OSC 104 without parameters resets every colour.
  return term == "linux" ? "\x1b]R" : "\x1b]104\x1b\\";
}

}  // namespace vox
