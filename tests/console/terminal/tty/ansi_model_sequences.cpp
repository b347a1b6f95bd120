// The model's control sequences: ESC and CSI (motion, erasing, insertion and deletion,
// scrolling regions, modes, the cursor position report), the device control and operating
// system strings, and the line-drawing set's designation.
#include <algorithm>
#include <string>
#include <vector>

#include "console/terminal/tty/ansi_model.hpp"

namespace vox::test {
namespace {

constexpr char kEsc = '\x1b';

// A sequence's parameters as numbers, an empty one as 0.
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
  // This line guarantees at least one value, so callers may always read v[0].
  if (any || !values.empty() || params.empty()) values.push_back(value);
  return values;
}

}  // namespace

// Returns the index just past the sequence, or 0 when its end has not arrived yet. On 0, feed
// keeps the bytes for the next call.
std::size_t AnsiModel::escape(std::string_view in, std::size_t at) {
  if (at + 1 >= in.size()) return 0;
  const char kind = in[at + 1];
  if (kind == '[') {
    std::size_t j = at + 2;
    char prefix = 0;
    // One private prefix byte such as "?" is taken before the parameters.
    if (j < in.size() && std::string_view("?>=<").find(in[j]) != std::string_view::npos) {
      prefix = in[j++];
    }
    std::string params;
    while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';' || in[j] == ':')) {
      params += in[j++];
    }
    std::string intermediates;
    while (j < in.size() && in[j] >= 0x20 && in[j] <= 0x2F) intermediates += in[j++];
    // No final byte yet, so the sequence waits for more bytes.
    if (j >= in.size()) return 0;
    if (prefix == '?' && intermediates == "$" && in[j] == 'p') {
      // DECRQM, a question about a mode: nothing shown.
    } else if (!intermediates.empty()) {
      // Any other sequence with intermediates is not modelled and is recorded as a fault.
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
      // P is followed by one hex index digit and six hex colour digits. For example, "P1FF0000"
      // sets palette_[1] to 0xFF0000.
      if (at + 10 > in.size()) return 0;
      const std::string digits(in.substr(at + 3, 7));
      palette_[std::stoi(digits.substr(0, 1), nullptr, 16)] =
          std::stol(digits.substr(1), nullptr, 16);
      return at + 10;
    }
  }
  // Both kinds end at BEL or ESC \. A device control string's body is dropped, and only an OSC
  // body goes to osc().
  if (kind == 'P' || kind == ']') {
    // A device control or operating system string, up to its terminator.
    for (std::size_t j = at + 2; j < in.size(); ++j) {
      const bool bell = in[j] == '\a';
      if (bell || (in[j] == kEsc && j + 1 < in.size() && in[j + 1] == '\\')) {
        if (kind == ']') osc(std::string(in.substr(at + 2, j - at - 2)));
        return j + (bell ? 1 : 2);
      }
    }
    // No terminator has arrived yet, so the whole string waits.
    return 0;
  }
  if (kind == '(' || kind == ')') {
    if (at + 2 >= in.size()) return 0;
    bool& set = kind == '(' ? g0Graphics_ : g1Graphics_;
    // "0" selects line drawing and "B" selects ASCII in the designated set; any other designation
    // is a fault and changes nothing.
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
      // Only the position is saved; colours and attributes are not.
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
  // n is a count in which 0 or a missing parameter means 1.
  const int n = std::max(v[0], 1);
  if (prefix == '?') {
    if (final == 'c' && rules_.linuxPalette) return;  // the Linux console's cursor shape
    // The kitty keyboard protocol's question, and XTSAVE and XTRESTORE of modes: nothing shown.
    if (final == 'u' || final == 's' || final == 'r') return;
    if (final != 'h' && final != 'l') return fault("CSI ?" + params + final);
    const bool on = final == 'h';
    // Each mode in a list such as "?25;7" is applied in order.
    for (int mode : v) {
      if (mode == 25) {
        cursorVisible_ = on;
      } else if (mode == 7) {
        autowrap_ = on;
        if (!on) wrapNext_ = false;
      } else if (mode == 1049 || mode == 1047 || mode == 47) {
        // Entering the alternate screen clears every cell. Leaving it keeps what is shown, with no
        // saved screen restored.
        if (on) std::fill(cells_.begin(), cells_.end(), Cell{});
      } else if (mode == 2026) {
        synchronizing_ = on;
      } else if (mode != 1 && mode != 12 && mode != 2004 && mode != 1036 && mode != 1039) {
        fault("CSI ?" + std::to_string(mode) + final);
      }
    }
    return;
  }
  // The kitty keyboard protocol's push and pop change no cell.
  if ((prefix == '>' || prefix == '<') && final == 'u') return;
  // Any other prefix is a fault, so a prefixed sequence never reaches the switch below.
  if (prefix != 0) return fault(std::string("CSI ") + prefix + params + final);
  if (final == 'c') return;  // Primary Device Attributes: answered, nothing shown
  if (final == 'm') return sgr(v);
  if (final == 't') return;  // window operations: nothing shown
  const bool absolute = final == 'G' || final == '`' || final == 'd';
  if (absolute && !rules_.absoluteColumnRow) return fault(std::string("CSI ") + params + final);
  if (final == 'X' && !rules_.eraseChars) return fault("CSI " + params + "X");
  // A terminal without REP ignores it, as one that repeats one-byte glyphs only ignores a
  // repeat of any other: what should have been repeated is missing.
  const bool wideGlyph = lastGlyph_ > 0x7F && !rules_.latin1;
  // REP is dropped silently, leaving the cells it would have filled as they were.
  if (final == 'b' && (!rules_.repeat || (wideGlyph && !rules_.repeatWide))) return;
  switch (final) {
    case 'H':
    case 'f':
      // A 0 or missing parameter means 1, so "CSI 5H" moves to row 5, column 1.
      moveTo(v[0] ? v[0] : 1, v.size() > 1 && v[1] ? v[1] : 1);
      break;
    case 'A':
      // Inside or below the region the cursor stops at its top, otherwise at row 1. For example,
      // with top 5, row 7 and CSI 10A, max(-3, 5) = 5.
      moveTo(std::max(row_ - n, row_ >= top_ ? top_ : 1), column_);
      break;
    case 'B':
      // The mirror of the rule above: the cursor stops at the region's bottom when on or above it,
      // otherwise at the last row.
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
      // Mode 0 erases from the cursor to the screen's end, mode 1 from the start through the
      // cursor, and any other value the whole screen.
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
      // Erases n cells from the cursor without moving it; eraseCells clamps the range at the
      // line's end.
      eraseCells(row_, column_, column_ + n - 1);
      wrapNext_ = false;
      break;
    case 'b':
      // Each repeat goes through put, so wrapping and insert mode apply to it. Before any glyph
      // has been written, nothing is repeated.
      for (int k = 0; k < n && lastGlyph_ != 0; ++k) put(lastGlyph_);
      break;
    case 'L':
      // Insert Line acts only when the cursor is inside the region, and shifts rows down to the
      // region's bottom. The cursor still goes to column 1 either way.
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
      // Working from the right, each cell takes the one n to its left. The cursor's n cells become
      // blank, and cells pushed past the row's end are lost.
      for (int c = columns_; c >= column_; --c) {
        cellAt(row_, c) = c - n >= column_ ? at(row_, c - n) : blank();
      }
      wrapNext_ = false;
      break;
    case 'P':
      // Deleting pulls cells left from n further on and blanks the row's tail.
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
      // The answer uses 1-based row and column; for example, row 3 and column 10 give ESC[3;10R.
      answers_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      break;
    case 'r':
      // A 0 or missing bottom means the last row. Setting the region sends the cursor to row 1,
      // column 1 of the screen.
      top_ = v[0] ? v[0] : 1;
      bottom_ = v.size() > 1 && v[1] ? v[1] : rows_;
      moveTo(1, 1);
      break;
    case 'h':
    case 'l':
      // Of the plain modes, only 4 (insert) is modelled; all others are faults.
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
