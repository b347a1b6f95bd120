/*
 * Builds the byte sequences the renderer sends: SGR changes between PC attribute bytes, and cursor
 * motions. Each public builder compares several candidate strings and keeps the shortest.
 * MotionCost repeats CursorMotion's choice as a byte count, so the candidates need not be built.
 * kAnsiOf maps a colour's low three bits to its ANSI number.
 */
#include "console/terminal/tty/terminal_sequences.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "console/terminal/tty/motion_cost.hpp"

namespace vox {
namespace {

// PC colour numbers in ANSI order: the PC has blue where ANSI has red.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// A sequence with a count: the count is left out where it is 1.
std::string CsiCount(int n, char final) {
  return n == 1 ? std::string("\x1b[") + final : Csi(n, final);
}

std::string Sgr(const std::vector<int>& codes) {
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) out += ';';
    out += std::to_string(codes[i]);
  }
  return out + 'm';
}

struct Rendition {
  int fore, back;
  bool blink;
  // Example: attribute 0x9E gives fore 14, back 1 and blink true.
  explicit Rendition(std::uint8_t attr)
      : fore(attr & 0x0F), back((attr >> 4) & 0x07), blink((attr & 0x80) != 0) {}
};

int ForeCode(int fore, bool eightColors) {
  // Example: fore 14 gives 90 + kAnsiOf[6] = 93 without eightColors, and 33 with it; in that case
  // Whole or Changes adds bold for the brightness.
  return (!eightColors && fore >= 8 ? 90 : 30) + kAnsiOf[fore & 7];
}

// Everything of `to` after a reset.
std::vector<int> Whole(const Rendition& to, bool eightColors) {
  std::vector<int> codes;
  if (eightColors && to.fore >= 8) codes.push_back(1);
  codes.push_back(ForeCode(to.fore, eightColors));
  codes.push_back(40 + kAnsiOf[to.back]);
  if (to.blink) codes.push_back(5);
  return codes;
}

// What differs between two known renditions.
std::vector<int> Changes(const Rendition& from, const Rendition& to, bool eightColors) {
  std::vector<int> codes;
  if (eightColors) {
    // With eight colours, brightness is bold alone, so it changes with SGR 1 or 22. The colour
    // code is sent only when the low three bits differ.
    if ((to.fore >= 8) != (from.fore >= 8)) codes.push_back(to.fore >= 8 ? 1 : 22);
    if ((to.fore & 7) != (from.fore & 7)) codes.push_back(ForeCode(to.fore, true));
  } else if (to.fore != from.fore) {
    codes.push_back(ForeCode(to.fore, false));
  }
  if (to.back != from.back) codes.push_back(40 + kAnsiOf[to.back]);
  if (to.blink != from.blink) codes.push_back(to.blink ? 5 : 25);
  return codes;
}

// On a tie the earlier option is kept, so RenditionChange prefers the bare changes over a reset of
// equal length.
std::string Shortest(std::initializer_list<std::string> options) {
  std::string best;
  bool first = true;
  for (const std::string& option : options) {
    if (first || option.size() < best.size()) best = option;
    first = false;
  }
  return best;
}

// Along one row, from a known column, or from an unknown one (0) on a known row.
std::string Horizontal(int from, int to, bool absolute) {
  if (from == to) return {};
  if (from <= 0) {
    std::string best = to == 1 ? "\r" : "\r" + CsiCount(to - 1, 'C');
    if (absolute && to > 1 && Csi(to, 'G').size() < best.size()) best = Csi(to, 'G');
    return best;
  }
  std::string best = to == 1     ? "\r"
                     : from < to ? CsiCount(to - from, 'C')
                                 : CsiCount(from - to, 'D');
  // Up to three backspaces, one byte each, replace CUB, which takes at least three bytes. The case
  // to == 1 is already a single CR.
  if (from > to && from - to <= 3 && to > 1) {
    best = std::string(static_cast<std::size_t>(from - to), '\b');
  }
  if (to > 1) {
    // Example: from column 40 to column 2, CUB ESC[38D takes 5 bytes, while CR plus ESC[C takes 4
    // and wins. CHA ESC[2G also takes 4 and is not shorter, so CR plus ESC[C stays.
    const std::string fromStart = "\r" + CsiCount(to - 1, 'C');
    if (fromStart.size() < best.size()) best = fromStart;
  }
  if (absolute) {
    const std::string cha = Csi(to, 'G');
    if (cha.size() < best.size()) best = cha;
  }
  return best;
}

std::string Cup(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  if (column == 1) return Csi(row, 'H');
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

std::string RenditionChange(int from, std::uint8_t to, bool eightColors) {
  const Rendition want(to);
  // From an unknown state a leading 0 clears whatever is set, so Whole's codes alone describe the
  // result. Right after a reset the 0 is not needed.
  if (from == kUnknownRendition) {
    std::vector<int> codes = Whole(want, eightColors);
    codes.insert(codes.begin(), 0);
    return Sgr(codes);
  }
  if (from == kDefaultRendition) return Sgr(Whole(want, eightColors));
  if (from == to) return {};
  std::vector<int> reset = Whole(want, eightColors);
  reset.insert(reset.begin(), 0);
  // Example: from 0x07 to 0x17 without eightColors, the choice is ESC[44m against ESC[0;37;44m,
  // and the change alone wins.
  return Shortest(
      {Sgr(Changes(Rendition(static_cast<std::uint8_t>(from)), want, eightColors)), Sgr(reset)});
}

std::string CursorMotion(int fromRow, int fromColumn, int row, int column, bool absoluteColumnRow) {
  // An unknown row (0 or less) can only be left with CUP; fromColumn is not used.
  if (fromRow <= 0) return Cup(row, column);
  if (fromRow == row && fromColumn == column) return {};
  std::string best = Cup(row, column);
  auto consider = [&best](const std::string& option) {
    if (option.size() < best.size()) best = option;
  };
  if (fromRow == row) {
    consider(Horizontal(fromColumn, column, absoluteColumnRow));
    return best;
  }
  std::vector<std::string> vertical;
  if (row > fromRow) {
    // Line feeds from rows above `row` never reach the last row, so nothing scrolls.
    if (row - fromRow <= 3)
      vertical.push_back(std::string(static_cast<std::size_t>(row - fromRow), '\n'));
    vertical.push_back(CsiCount(row - fromRow, 'B'));
  } else {
    if (fromRow - row == 1) vertical.push_back("\x1bM");  // from row 2 or lower: no scroll
    vertical.push_back(CsiCount(fromRow - row, 'A'));
  }
  // VPA sets the row absolutely. Each vertical candidate is joined to the same horizontal part and
  // compared whole against CUP.
  if (absoluteColumnRow) vertical.push_back(Csi(row, 'd'));
  for (const std::string& down : vertical) {
    consider(down + Horizontal(fromColumn, column, absoluteColumnRow));
  }
  return best;
}

}  // namespace vox

namespace vox {

int MotionCost(int fromRow, int fromColumn, int row, int column, bool absoluteColumnRow) {
  using namespace motion_size;
  // Counts the same candidates as CursorMotion: line feeds at one byte each, ESC M as 2, and the
  // horizontal part added to every vertical one.
  if (fromRow <= 0) return CupSize(row, column);
  if (fromRow == row && fromColumn == column) return 0;
  int best = CupSize(row, column);
  // The horizontal part does not depend on the vertical choice, so it is counted once.
  const int along = AlongSize(fromColumn, column, absoluteColumnRow);
  if (fromRow == row) return std::min(best, along);
  auto consider = [&](int vertical) { best = std::min(best, vertical + along); };
  if (row > fromRow) {
    if (row - fromRow <= 3) consider(row - fromRow);
    consider(CsiCountSize(row - fromRow));
  } else {
    if (fromRow - row == 1) consider(2);
    consider(CsiCountSize(fromRow - row));
  }
  if (absoluteColumnRow) consider(CsiSize(row));
  return best;
}

}  // namespace vox
