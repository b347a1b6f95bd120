/*
 * Turns a screen into plain text for tests and golden files: ScreenGlyphs writes each row's glyphs
 * as UTF-8 through RowGlyphs, ScreenAttributes writes each cell's attribute as two hex digits, and
 * ScreenText joins the two blocks, glyphs first.
 */
#include "console/pictures/screen_text.hpp"

#include <cstdio>

#include "console/screen/cp437.hpp"

namespace vox {

std::string RowGlyphs(const Screen& screen, int row, int from, int to) {
  std::string line;
  for (int column = from; column <= to; ++column) {
    AppendUtf8(line, Cp437ToUnicode(screen.at(row, column).ch));
  }
  return line;
}

std::string ScreenGlyphs(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += RowGlyphs(screen, row) + "\n";
  return text;
}

std::string ScreenAttributes(const Screen& screen) {
  std::string text;
  // Room for two hex digits and the terminating null that snprintf writes.
  char hex[3];
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      std::snprintf(hex, sizeof hex, "%02X", screen.at(row, column).attr);
      text += hex;
    }
    text += "\n";
  }
  return text;
}

std::string ScreenText(const Screen& screen) {
  return ScreenGlyphs(screen) + ScreenAttributes(screen);
}

}  // namespace vox
