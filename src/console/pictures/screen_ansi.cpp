#include "console/pictures/screen_ansi.hpp"

#include "console/screen/cp437.hpp"

namespace vox {
namespace {

// PC colour numbers in ANSI order: the PC has blue where ANSI has red.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The whole rendition of an attribute, from the default one: nothing carries over from the
// cell before, so that any line can be shown on its own.
std::string Rendition(std::uint8_t attr) {
  const int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  std::string out = "\x1b[0;" + std::to_string((fore >= 8 ? 90 : 30) + kAnsiOf[fore & 7]) + ";" +
                    std::to_string(40 + kAnsiOf[back]);
  if (attr & 0x80) out += ";5";
  return out + "m";
}

}  // namespace

std::string ScreenAnsi(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (column == 1 || cell.attr != screen.at(row, column - 1).attr) out += Rendition(cell.attr);
      AppendUtf8(out, Cp437ToUnicode(cell.ch));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace vox
