#include "panelkit/color_picker.hpp"

#include <array>
#include <string>
#include <string_view>

#include "console/screen/ascii.hpp"
#include "console/screen/glyphs.hpp"
#include "console/screen/keys.hpp"
#include "console/screen/pc_colors.hpp"

namespace vox {
namespace {

constexpr std::array<std::string_view, 16> kForegroundNames = {
    "BLACK ON ",     "DARK BLUE ON ",  "DARK GREEN ON ",  "CYAN ON ",
    "DARK RED ON ",  "VIOLET ON ",     "BROWN ON ",       "LIGHT GREY ON ",
    "DARK GREY ON ", "LIGHT BLUE ON ", "LIGHT GREEN ON ", "LIGHT CYAN ON ",
    "MAGNETA ON ",   "LAVENDER ON ",   "YELLOW ON ",      "WHITE ON ",
};
constexpr std::array<std::string_view, 8> kBackgroundNames = {
    "BLACK     ", "DARK BLUE ", "DARK GREEN", "CYAN      ",
    "DARK RED  ", "VIOLET    ", "BROWN     ", "LIGHT GREY",
};

constexpr int kNameLineWidth = 25;
using namespace pc_color;

// The name of a colour number, chosen by exact equality: a number that is not whole has none.
template <std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, float value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (value == static_cast<float>(i)) return names[i];
  }
  return {};
}

enum class PickerKey { kUp, kDown, kLeft, kRight, kDone };

// Polls until a key the picker knows arrives; every other key is ignored. Upper-casing the
// whole key makes Alt+F1, F4, F6 and F9 (scan codes 104, 107, 109, 112: the letters h, k, m, p)
// act as the arrows whose codes are their capitals.
PickerKey NextPickerKey(Console& con) {
  for (;;) {
    const std::string key = UpperAscii(con.PollKey());
    if (key == ExtendedKeyText(scan::kUp)) return PickerKey::kUp;
    if (key == ExtendedKeyText(scan::kDown)) return PickerKey::kDown;
    if (key == ExtendedKeyText(scan::kLeft)) return PickerKey::kLeft;
    if (key == ExtendedKeyText(scan::kRight)) return PickerKey::kRight;
    if (key == std::string(1, kEnter) || key == std::string(1, kEsc)) return PickerKey::kDone;
  }
}

}  // namespace

void PickColor(Console& con, float& foreground, float& background) {
  const float row = con.CursorRow();
  const float column = con.CursorColumn();
  const std::string sample = {kLightShade, kDarkShade, kFullBlock, kDarkShade, kLightShade};

  for (;;) {
    foreground = foreground < 0 ? 0 : foreground > 15 ? 15 : foreground;
    background = background < 0 ? 0 : background > 7 ? 7 : background;

    con.MoveCursor(row, column);
    con.SetColor(foreground, background);
    con.PrintText(sample, true);
    con.SetColor(kWhite, kBlack);
    con.MoveCursor(row + 1, column);
    con.PrintText(std::string(kNameLineWidth, ' '), true);
    con.MoveCursor(row + 1, column);
    con.PrintText(NameOf(kForegroundNames, foreground));
    con.PrintText(NameOf(kBackgroundNames, background), true);

    const PickerKey key = NextPickerKey(con);
    if (key == PickerKey::kDone) break;
    if (key == PickerKey::kUp) foreground += 1;
    if (key == PickerKey::kDown) foreground -= 1;
    if (key == PickerKey::kLeft) background -= 1;
    if (key == PickerKey::kRight) background += 1;
  }

  con.MoveCursor(row, column);
  con.SetColor(kWhite, kBlack);
  con.PrintText(std::string(5, ' '), true);
  con.SetColor(kWhite, kBlack);
  con.MoveCursor(row + 1, column);
  con.PrintText(std::string(kNameLineWidth, ' '), true);
}

}  // namespace vox
