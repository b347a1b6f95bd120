/*
 * Reads the renderer's bytes back into a grid of cells. feed picks out CSI sequences (ESC [, an
 * optional ?, digits and semicolons, then a final byte), along with CR, LF and BEL. It decodes
 * everything else as UTF-8 glyphs, which put writes at the cursor in the current colours. control
 * applies each CSI to the cursor, the grid, the SGR state or the two private modes.
 */
#include "console/tty/ansi_model.hpp"

#include <sstream>

namespace vox::test {
namespace {

std::vector<int> Split(const std::string& params) {
  std::vector<int> values;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) values.push_back(part.empty() ? 0 : std::stoi(part));
  // Empty fields count as 0, and no parameters at all give {0}. So "ESC[H" and "ESC[;5H" both see
  // v[0] as 0, which the 'H' and 'G' cases read as 1.
  if (values.empty()) values.push_back(0);
  return values;
}

}  // namespace

void AnsiModel::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      const bool isPrivate = j < bytes.size() && bytes[j] == '?';
      if (isPrivate) ++j;
      std::string params;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
        params += bytes[j++];
      }
      control(bytes[j], params, isPrivate);
      i = j + 1;
    } else if (b == '\r') {
      column_ = 1;
      ++i;
    } else if (b == '\n') {
      if (row_ < rows_) ++row_;
      ++i;
    } else if (b == '\a') {
      ++i;
    } else {
      // The lead byte gives the sequence length. For example, 0xE2 starts 3 bytes and keeps its
      // low 4 bits (mask 0xFF>>4); each continuation byte then adds 6 bits.
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t cp = length == 1 ? b : b & (0xFF >> (length + 1));
      for (int k = 1; k < length; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
      put(cp);
      i += length;
    }
  }
}

void AnsiModel::put(char32_t glyph) {
  Cell& cell = cells_[(row_ - 1) * columns_ + column_ - 1];
  cell.glyph = glyph;
  // Bold brightens only the eight base colours: fg 4 with bold is stored as 12, while the default
  // (-1) and 90-97 colours stay as they are.
  cell.fg = (fg_ >= 0 && bold_ && fg_ < 8) ? fg_ + 8 : fg_;
  cell.bg = bg_;
  cell.blink = blink_;
  // At the last column with autowrap off, the cursor stays put, so later glyphs overwrite that
  // cell.
  if (column_ < columns_) {
    ++column_;
  } else if (autowrap_) {
    column_ = 1;
    if (row_ < rows_) ++row_;
  }
}

void AnsiModel::control(char final, const std::string& params, bool isPrivate) {
  const std::vector<int> v = Split(params);
  if (isPrivate) {
    const bool on = final == 'h';
    if (v[0] == 25) cursorVisible_ = on;
    if (v[0] == 7) autowrap_ = on;
    return;
  }
  switch (final) {
    case 'H':
      row_ = v[0] ? v[0] : 1;
      column_ = v.size() > 1 && v[1] ? v[1] : 1;
      break;
    case 'G':
      column_ = v[0] ? v[0] : 1;
      break;
    case 'J':
      for (Cell& c : cells_) c = Cell{U' ', -1, bg_, false};
      break;
    case 'm':
      for (int p : v) {
        if (p == 0) {
          fg_ = bg_ = -1;
          bold_ = blink_ = false;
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
        } else if (p >= 90 && p <= 97) {
          fg_ = p - 90 + 8;
        } else if (p >= 40 && p <= 47) {
          bg_ = p - 40;
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace vox::test
