// The model's colours: SGR, the palette (OSC 4 and 104), and how its cells compare with the
// console's.
#include <algorithm>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/ansi_model.hpp"

namespace vox::test {

// text is the string between OSC and its terminator.
void AnsiModel::osc(const std::string& text) {
  // OSC 4 ; index ; rgb:rr/gg/bb ... sets colours; OSC 104 gives them all back.
  if (text == "104") {
    palette_.fill(-1);
    return;
  }
  // Every other OSC, such as a window title, changes nothing and is not a fault.
  if (text.rfind("4;", 0) != 0) return;
  std::size_t at = 2;
  while (at < text.size()) {
    const std::size_t semi = text.find(';', at);
    if (semi == std::string::npos) return fault("OSC 4 " + text);
    // The payload may hold several index;spec pairs, which are read in turn until the end.
    const int index = std::stoi(text.substr(at, semi - at));
    const std::size_t end = std::min(text.find(';', semi + 1), text.size());
    const std::string spec = text.substr(semi + 1, end - semi - 1);
    // Only the exact 12-character form rgb:rr/gg/bb is accepted, with two hex digits per channel
    // and an index from 0 to 15.
    if (spec.size() != 12 || spec.rfind("rgb:", 0) != 0 || index < 0 || index > 15) {
      return fault("OSC 4 " + spec);
    }
    // The three pairs are joined into 0xRRGGBB, so "rgb:ff/80/00" becomes 0xFF8000.
    palette_[static_cast<std::size_t>(index)] =
        std::stol(spec.substr(4, 2) + spec.substr(7, 2) + spec.substr(10, 2), nullptr, 16);
    at = end + 1;
  }
}

void AnsiModel::sgr(const std::vector<int>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const int p = v[i];
    const bool bright = (p >= 90 && p <= 97) || (p >= 100 && p <= 107);
    // Where the terminal lacks bright colours, codes 90-97 and 100-107 are faults and change
    // nothing.
    if (bright && !rules_.brightColors) {
      fault("SGR " + std::to_string(p));
      continue;
    }
    if (p == 0) {
      fg_ = bg_ = -1;
      bold_ = blink_ = false;
    } else if (p >= 10 && p <= 12 && rules_.linuxPalette) {
      // The Linux console's fonts: the glyphs the program writes are the same in each.
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 22) {
      bold_ = false;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 25) {
      blink_ = false;
    } else if (p >= 30 && p <= 37) {
      fg_ = p - 30;
    } else if (p == 39) {
      fg_ = -1;
    } else if (p >= 90 && p <= 97) {
      fg_ = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      bg_ = p - 40;
    } else if (p == 49) {
      bg_ = -1;
    } else if (p >= 100 && p <= 107) {
      bg_ = p - 100 + 8;
    } else if ((p == 38 || p == 48) && i + 2 < v.size() && v[i + 1] == 5 && v[i + 2] < 16) {
      (p == 38 ? fg_ : bg_) = v[i + 2];
      i += 2;
    } else {
      fault("SGR " + std::to_string(p));
    }
  }
}

// Scans row by row and reports only the first cell that differs.
std::optional<std::string> DifferenceFrom(const AnsiModel& model, const Screen& screen) {
  // Maps the PC attribute's colour bits, where bit 0 is blue, to ANSI numbers, where bit 0 is red.
  // For example, PC colour 1 (blue) becomes ANSI 4.
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const vox::Cell& want = screen.at(r, c);
      const AnsiModel::Cell& got = model.at(r, c);
      const int fg = want.attr & 0x0F;
      // The attribute's intensity bit adds 8, so PC 12 (bright red) becomes 1 + 8 = 9.
      const int ansiFg = kAnsiOf[fg & 7] + (fg >= 8 ? 8 : 0);
      const bool blink = (want.attr & 0x80) != 0;
      const char32_t glyph = Cp437ToUnicode(want.ch);
      const bool blank = glyph == U' ';
      std::string wrong;
      if (got.glyph != glyph) wrong += " glyph";
      // Only bits 4-6 form the background, since bit 7 is blink. Bright backgrounds are therefore
      // never expected.
      if (got.bg != kAnsiOf[(want.attr >> 4) & 7]) wrong += " background";
      // A blank shows no foreground, so its foreground colour is not compared.
      if (!blank && got.fg != ansiFg) wrong += " foreground";
      if ((!blank || model.rules().blinkShowsOnBlanks) && got.blink != blink) wrong += " blink";
      if (!wrong.empty()) {
        return "row " + std::to_string(r) + ", column " + std::to_string(c) + ":" + wrong;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vox::test
