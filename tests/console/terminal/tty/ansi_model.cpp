// The model's cells: glyphs as they are written, the control characters, scrolling and
// erasing; the sequences that drive them are read in ansi_model_sequences.cpp and the colours
// in ansi_model_colors.cpp.
#include "console/terminal/tty/ansi_model.hpp"

#include <algorithm>

namespace vox::test {
namespace {

constexpr char kEsc = '\x1b';

// The DEC line-drawing set over the codes 0x5F-0x7E, as Unicode; some terminals' also have
// arrows and a block lower down.
char32_t LineDrawing(char32_t c, bool block) {
  // Indexed by the code minus 0x5F, so its 32 entries cover exactly 0x5F through 0x7E.
  static constexpr char32_t kSet[] = {
      U' ',      U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
      U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
      U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
      U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
  // The five extra glyphs are looked up before the table, because their codes lie below 0x5F and
  // the table would pass them through.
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
  // Codes outside 0x5F-0x7E are shown as they are, even while the line-drawing set is selected.
  return c >= 0x5F && c <= 0x7E ? kSet[c - 0x5F] : c;
}

}  // namespace

// The scrolling region starts as the whole screen (top_ 1, bottom_ rows). G1 holds line drawing
// from the start only where the rules say so.
AnsiModel::AnsiModel(int columns, int rows, TerminalRules rules)
    : columns_(columns),
      rows_(rows),
      rules_(rules),
      cells_(columns * rows),
      bottom_(rows),
      g1Graphics_(rules.lineDrawingInG1) {
  // -1 in every slot means each of the sixteen colours is the terminal's own until OSC 4 or OSC P
  // sets it.
  palette_.fill(-1);
}

// Writes each cell's glyph, colours and blink, then the cursor, region, attribute, mode, charset,
// REP and saved-cursor state, as numbers each followed by a comma. Faults, answers and the palette
// are left out.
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
  // Unconsumed bytes from the last call come first, so a sequence or UTF-8 character split between
  // two feeds is completed here.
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
    // Under ISO 8859-1, 0x80-0x9F are C1 controls, which the model records as faults and skips,
    // one byte each.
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
    // The character's length comes from its lead byte, for example 0xC3 gives 2, 0xE2 gives 3 and
    // 0xF0 gives 4. Under latin1 every byte is one character.
    const int length = b < 0x80 || rules_.latin1 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + length > in.size()) break;
    // The mask keeps the lead byte's payload bits. For C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) |
    // (0xA9 & 0x3F) = 0xE9.
    char32_t cp = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
    put((shiftOut_ ? g1Graphics_ : g0Graphics_) ? LineDrawing(cp, rules_.lineDrawingBlock) : cp);
    i += length;
  }
  // Only consumed bytes are dropped; an incomplete sequence or character stays at the front of
  // pending_.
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
      // Moves to the next stop of every eight columns, clamped to the last column. From column 1
      // it goes to 9, from 9 to 17, and from 77 on an 80-column screen it goes to min(80, 81) =
      // 80.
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
      // Any other C0 control and DEL land here and are recorded as faults.
      fault("control " + std::to_string(static_cast<int>(c)));
  }
}

// A default cell, which takes the current background or blink only where the terminal's rules say
// erasing does so.
AnsiModel::Cell AnsiModel::blank() const {
  Cell cell;
  if (rules_.backgroundErase) cell.bg = bg_;
  if (rules_.eraseTakesBlink) cell.blink = blink_;
  return cell;
}

void AnsiModel::put(char32_t glyph) {
  // Deferred wrap: a glyph in the last column only sets wrapNext_, and the next glyph first moves
  // to column 1 of the following line.
  if (wrapNext_) {
    column_ = 1;
    lineFeed();
  }
  if (insert_) {
    // Insert mode shifts the row right from the cursor, and the last cell of the row is lost.
    for (int c = columns_; c > column_; --c) cellAt(row_, c) = at(row_, c - 1);
  }
  Cell& cell = cellAt(row_, column_);
  cell.glyph = glyph;
  // Bold shows a basic colour 0-7 as its bright form, for example 1 as 9; the default (-1) and
  // colours 8-15 are unchanged.
  cell.fg = (fg_ >= 0 && bold_ && fg_ < 8) ? fg_ + 8 : fg_;
  cell.bg = bg_;
  cell.blink = blink_;
  lastGlyph_ = glyph;
  if (column_ < columns_) {
    ++column_;
  } else {
    // With autowrap off the cursor stays in the last column, and each later glyph overwrites that
    // cell.
    wrapNext_ = autowrap_;
  }
}

void AnsiModel::lineFeed() {
  wrapNext_ = false;
  // Only a line feed on the region's bottom row scrolls. Below the region the cursor moves down to
  // the last row and then stops there without scrolling.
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

// Each row in the region takes the row count lines below it; rows with nothing below them in the
// region become blank(). A count at least the region's height blanks it all.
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
  // The range is clamped to the row, so callers may pass columns beyond either end.
  for (int c = std::max(from, 1); c <= std::min(to, columns_); ++c) cellAt(row, c) = blank();
}

void AnsiModel::moveTo(int row, int column) {
  // Clamps to the whole screen and ignores the scrolling region. It also cancels a pending wrap.
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
  wrapNext_ = false;
}

}  // namespace vox::test
