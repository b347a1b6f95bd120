#include "console/terminal/tty/ansi_model.hpp"

#include <algorithm>

#include "console/screen/cp437.hpp"

namespace vox::test {
namespace {

constexpr char kEsc = '\x1b';

std::vector<int> Split(const std::string& params) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';' || c == ':') {
      values.push_back(value);
      value = 0;
      any = false;
    } else {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  if (any || !values.empty() || params.empty()) values.push_back(value);
  return values;
}

// The DEC line-drawing set over the codes 0x5F-0x7E, as Unicode; some terminals' also have
// arrows and a block lower down.
char32_t LineDrawing(char32_t c, bool block) {
  static constexpr char32_t kSet[] = {
      U' ',      U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
      U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
      U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
      U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
  if (block) {
    switch (c) {
      case U'+':
        return U'\u2192';
      case U',':
        return U'\u2190';
      case U'-':
        return U'\u2191';
      case U'.':
        return U'\u2193';
      case U'0':
        return U'\u2588';
      default:
        break;
    }
  }
  return c >= 0x5F && c <= 0x7E ? kSet[c - 0x5F] : c;
}

}  // namespace

AnsiModel::AnsiModel(int columns, int rows, TerminalRules rules)
    : columns_(columns),
      rows_(rows),
      rules_(rules),
      cells_(columns * rows),
      bottom_(rows),
      g1Graphics_(rules.lineDrawingInG1) {
  palette_.fill(-1);
}

std::string AnsiModel::snapshot() const {
  std::string out;
  auto put = [&out](long v) { out += std::to_string(v) + ','; };
  for (const Cell& cell : cells_) {
    put(static_cast<long>(cell.glyph));
    put(cell.fg);
    put(cell.bg);
    put(cell.blink);
  }
  for (long v : {long{row_}, long{column_}, long{wrapNext_}, long{top_}, long{bottom_}, long{fg_},
                 long{bg_}, long{bold_}, long{blink_}, long{cursorVisible_}, long{autowrap_},
                 long{insert_}, long{g0Graphics_}, long{g1Graphics_}, long{shiftOut_},
                 static_cast<long>(lastGlyph_), long{savedRow_}, long{savedColumn_}}) {
    put(v);
  }
  return out;
}

void AnsiModel::feed(std::string_view bytes) {
  pending_ += bytes;
  std::string_view in = pending_;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b == kEsc) {
      const std::size_t next = escape(in, i);
      if (next == 0) break;  // the rest of the sequence comes with the next bytes
      i = next;
      continue;
    }
    if (rules_.latin1 && b >= 0x80 && b < 0xA0) {
      fault("C1 control " + std::to_string(b));
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      control(static_cast<char>(b));
      ++i;
      continue;
    }
    const int length = b < 0x80 || rules_.latin1 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + length > in.size()) break;
    char32_t cp = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
    put((shiftOut_ ? g1Graphics_ : g0Graphics_) ? LineDrawing(cp, rules_.lineDrawingBlock) : cp);
    i += length;
  }
  pending_.erase(0, i);
}

void AnsiModel::control(char c) {
  switch (c) {
    case '\r':
      column_ = 1;
      wrapNext_ = false;
      break;
    case '\n':
      lineFeed();
      break;
    case '\b':
      if (column_ > 1) --column_;
      wrapNext_ = false;
      break;
    case '\t':
      column_ = std::min(columns_, (column_ - 1) / 8 * 8 + 9);
      wrapNext_ = false;
      break;
    case '\a':
      break;
    case '\x0e':
      shiftOut_ = true;
      break;
    case '\x0f':
      shiftOut_ = false;
      break;
    default:
      fault("control " + std::to_string(static_cast<int>(c)));
  }
}

AnsiModel::Cell AnsiModel::blank() const {
  Cell cell;
  if (rules_.backgroundErase) cell.bg = bg_;
  if (rules_.eraseTakesBlink) cell.blink = blink_;
  return cell;
}

void AnsiModel::put(char32_t glyph) {
  if (wrapNext_) {
    column_ = 1;
    lineFeed();
  }
  if (insert_) {
    for (int c = columns_; c > column_; --c) cellAt(row_, c) = at(row_, c - 1);
  }
  Cell& cell = cellAt(row_, column_);
  cell.glyph = glyph;
  cell.fg = (fg_ >= 0 && bold_ && fg_ < 8) ? fg_ + 8 : fg_;
  cell.bg = bg_;
  cell.blink = blink_;
  lastGlyph_ = glyph;
  if (column_ < columns_) {
    ++column_;
  } else {
    wrapNext_ = autowrap_;
  }
}

void AnsiModel::lineFeed() {
  wrapNext_ = false;
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rows_) {
    ++row_;
  }
}

void AnsiModel::reverseLineFeed() {
  wrapNext_ = false;
  if (row_ == top_) {
    scrollDown(top_, bottom_, 1);
  } else if (row_ > 1) {
    --row_;
  }
}

void AnsiModel::scrollUp(int top, int bottom, int count) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      cellAt(r, c) = r + count <= bottom ? at(r + count, c) : blank();
    }
  }
}

void AnsiModel::scrollDown(int top, int bottom, int count) {
  for (int r = bottom; r >= top; --r) {
    for (int c = 1; c <= columns_; ++c) {
      cellAt(r, c) = r - count >= top ? at(r - count, c) : blank();
    }
  }
}

void AnsiModel::eraseCells(int row, int from, int to) {
  for (int c = std::max(from, 1); c <= std::min(to, columns_); ++c) cellAt(row, c) = blank();
}

void AnsiModel::moveTo(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
  wrapNext_ = false;
}

std::size_t AnsiModel::escape(std::string_view in, std::size_t at) {
  if (at + 1 >= in.size()) return 0;
  const char kind = in[at + 1];
  if (kind == '[') {
    std::size_t j = at + 2;
    char prefix = 0;
    if (j < in.size() && std::string_view("?>=<").find(in[j]) != std::string_view::npos) {
      prefix = in[j++];
    }
    std::string params;
    while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';' || in[j] == ':')) {
      params += in[j++];
    }
    std::string intermediates;
    while (j < in.size() && in[j] >= 0x20 && in[j] <= 0x2F) intermediates += in[j++];
    if (j >= in.size()) return 0;
    if (!intermediates.empty()) {
      fault("CSI " + params + intermediates + in[j]);
    } else {
      csi(in[j], params, prefix);
    }
    return j + 1;
  }
  if (kind == ']' && rules_.linuxPalette) {
    // The Linux console's palette: OSC P and seven hexadecimal digits, OSC R; no terminator.
    if (at + 2 >= in.size()) return 0;
    if (in[at + 2] == 'R') {
      palette_.fill(-1);
      return at + 3;
    }
    if (in[at + 2] == 'P') {
      if (at + 10 > in.size()) return 0;
      const std::string digits(in.substr(at + 3, 7));
      palette_[std::stoi(digits.substr(0, 1), nullptr, 16)] =
          std::stol(digits.substr(1), nullptr, 16);
      return at + 10;
    }
  }
  if (kind == 'P' || kind == ']') {
    // A device control or operating system string, up to its terminator.
    for (std::size_t j = at + 2; j < in.size(); ++j) {
      const bool bell = in[j] == '\a';
      if (bell || (in[j] == kEsc && j + 1 < in.size() && in[j + 1] == '\\')) {
        if (kind == ']') osc(std::string(in.substr(at + 2, j - at - 2)));
        return j + (bell ? 1 : 2);
      }
    }
    return 0;
  }
  if (kind == '(' || kind == ')') {
    if (at + 2 >= in.size()) return 0;
    bool& set = kind == '(' ? g0Graphics_ : g1Graphics_;
    if (in[at + 2] == '0') {
      set = true;
    } else if (in[at + 2] == 'B') {
      set = false;
    } else {
      fault(std::string("ESC ") + kind + ' ' + in[at + 2]);
    }
    return at + 3;
  }
  switch (kind) {
    case '7':
      savedRow_ = row_, savedColumn_ = column_;
      break;
    case '8':
      moveTo(savedRow_, savedColumn_);
      break;
    case 'M':
      reverseLineFeed();
      break;
    case 'D':
      lineFeed();
      break;
    case 'E':
      column_ = 1;
      lineFeed();
      break;
    case '=':
    case '>':
      break;  // keypad modes: nothing shown
    default:
      fault(std::string("ESC ") + kind);
  }
  return at + 2;
}

void AnsiModel::csi(char final, const std::string& params, char prefix) {
  const std::vector<int> v = Split(params);
  const int n = std::max(v[0], 1);
  if (prefix == '?') {
    if (final == 'c' && rules_.linuxPalette) return;  // the Linux console's cursor shape
    if (final != 'h' && final != 'l') return fault("CSI ?" + params + final);
    const bool on = final == 'h';
    for (int mode : v) {
      if (mode == 25) {
        cursorVisible_ = on;
      } else if (mode == 7) {
        autowrap_ = on;
        if (!on) wrapNext_ = false;
      } else if (mode == 1049 || mode == 1047 || mode == 47) {
        if (on) std::fill(cells_.begin(), cells_.end(), Cell{});
      } else if (mode == 2026) {
        synchronizing_ = on;
      } else if (mode != 1 && mode != 12 && mode != 2004) {
        fault("CSI ?" + std::to_string(mode) + final);
      }
    }
    return;
  }
  if (prefix != 0) return fault(std::string("CSI ") + prefix + params + final);
  if (final == 'm') return sgr(v);
  if (final == 't') return;  // window operations: nothing shown
  const bool absolute = final == 'G' || final == '`' || final == 'd';
  if (absolute && !rules_.absoluteColumnRow) return fault(std::string("CSI ") + params + final);
  if (final == 'X' && !rules_.eraseChars) return fault("CSI " + params + "X");
  // A terminal without REP ignores it, as one that repeats one-byte glyphs only ignores a
  // repeat of any other: what should have been repeated is missing.
  const bool wideGlyph = lastGlyph_ > 0x7F && !rules_.latin1;
  if (final == 'b' && (!rules_.repeat || (wideGlyph && !rules_.repeatWide))) return;
  switch (final) {
    case 'H':
    case 'f':
      moveTo(v[0] ? v[0] : 1, v.size() > 1 && v[1] ? v[1] : 1);
      break;
    case 'A':
      moveTo(std::max(row_ - n, row_ >= top_ ? top_ : 1), column_);
      break;
    case 'B':
      moveTo(std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_), column_);
      break;
    case 'C':
      moveTo(row_, column_ + n);
      break;
    case 'D':
      moveTo(row_, column_ - n);
      break;
    case 'G':
    case '`':
      moveTo(row_, n);
      break;
    case 'd':
      moveTo(n, column_);
      break;
    case 'J':
      if (v[0] == 0) {
        eraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
      } else if (v[0] == 1) {
        for (int r = 1; r < row_; ++r) eraseCells(r, 1, columns_);
        eraseCells(row_, 1, column_);
      } else {
        for (int r = 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
      }
      wrapNext_ = false;
      break;
    case 'K':
      if (v[0] == 0) eraseCells(row_, column_, columns_);
      if (v[0] == 1) eraseCells(row_, 1, column_);
      if (v[0] == 2) eraseCells(row_, 1, columns_);
      wrapNext_ = false;
      break;
    case 'X':
      eraseCells(row_, column_, column_ + n - 1);
      wrapNext_ = false;
      break;
    case 'b':
      for (int k = 0; k < n && lastGlyph_ != 0; ++k) put(lastGlyph_);
      break;
    case 'L':
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
      column_ = 1;
      wrapNext_ = false;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
      column_ = 1;
      wrapNext_ = false;
      break;
    case '@':
      for (int c = columns_; c >= column_; --c) {
        cellAt(row_, c) = c - n >= column_ ? at(row_, c - n) : blank();
      }
      wrapNext_ = false;
      break;
    case 'P':
      for (int c = column_; c <= columns_; ++c) {
        cellAt(row_, c) = c + n <= columns_ ? at(row_, c + n) : blank();
      }
      wrapNext_ = false;
      break;
    case 'S':
      scrollUp(top_, bottom_, n);
      break;
    case 'T':
      scrollDown(top_, bottom_, n);
      break;
    case 'n':
      if (v[0] != 6) return fault("CSI " + params + "n");
      answers_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      break;
    case 'r':
      top_ = v[0] ? v[0] : 1;
      bottom_ = v.size() > 1 && v[1] ? v[1] : rows_;
      moveTo(1, 1);
      break;
    case 'h':
    case 'l':
      if (v[0] == 4) {
        insert_ = final == 'h';
      } else {
        fault("CSI " + params + final);
      }
      break;
    default:
      fault("CSI " + params + final);
  }
}

}  // namespace vox::test
