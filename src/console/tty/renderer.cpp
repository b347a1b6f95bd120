#include "console/tty/renderer.hpp"

#include "console/cp437.hpp"

namespace vox {
namespace {

// PC colour numbers in ANSI order: the PC has blue where ANSI has red.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A run of this many unchanged cells of the current attribute is cheaper to write again than
// to skip with a cursor move.
constexpr int kRewriteGap = 3;

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

std::string Renderer::begin() { return "\x1b[?25l\x1b[?7l"; }

void Renderer::invalidate() {
  shown_.reset();
  hostRow_ = hostColumn_ = 0;
  sgr_.reset();
  cursorShown_.reset();
}

void Renderer::moveTo(std::string& out, int row, int column) {
  if (row == hostRow_ && column == hostColumn_) return;
  out += "\x1b[";
  if (row == hostRow_) {
    AppendNumber(out, column);
    out += 'G';
  } else {
    AppendNumber(out, row);
    if (column != 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
  }
  hostRow_ = row;
  hostColumn_ = column;
}

void Renderer::setAttribute(std::string& out, std::uint8_t attr) {
  if (sgr_ == attr) return;
  const int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  const bool bright = fore >= 8;
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  const bool known = sgr_.has_value();
  const int oldFore = known ? (*sgr_ & 0x0F) : -1, oldBack = known ? ((*sgr_ >> 4) & 0x07) : -1;
  const bool oldBlink = known && (*sgr_ & 0x80) != 0;
  if (!known) add(0);
  if (options_.eightColors) {
    const bool oldBright = known && oldFore >= 8;
    if (bright && !oldBright) add(1);
    if (!bright && oldBright) add(22);
    if (!known || (fore & 7) != (oldFore & 7)) add(30 + kAnsiOf[fore & 7]);
  } else if (fore != oldFore) {
    add((bright ? 90 : 30) + kAnsiOf[fore & 7]);
  }
  if (back != oldBack) add(40 + kAnsiOf[back]);
  if (blink && !oldBlink) add(5);
  if (!blink && oldBlink) add(25);
  out += "\x1b[" + params + "m";
  sgr_ = attr;
}

void Renderer::putCell(std::string& out, int row, int column, const Cell& cell) {
  moveTo(out, row, column);
  setAttribute(out, cell.attr);
  AppendUtf8(out, Cp437ToUnicode(cell.ch));
  // Without autowrap the cursor stays on column 80 after writing there.
  if (column < kScreenColumns) ++hostColumn_;
}

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  const bool full = !shown_.has_value();
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    hostRow_ = hostColumn_ = 1;
    sgr_.reset();  // the terminal's own default colours are not the PC's grey on black
  }
  auto changed = [&](int r, int c) { return full || !(screen.at(r, c) == shown_->at(r, c)); };

  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed(row, column)) {
        continue;
      }
      // A short gap of unchanged cells just before this one, in the attribute already set,
      // is cheaper to write over than to jump.
      if (row == hostRow_ && column > hostColumn_ && column - hostColumn_ <= kRewriteGap) {
        bool sameAttr = true;
        for (int c = hostColumn_; c < column; ++c) sameAttr &= sgr_ == screen.at(row, c).attr;
        if (sameAttr) {
          for (int c = hostColumn_; c < column; ++c) putCell(out, row, c, screen.at(row, c));
        }
      }
      putCell(out, row, column, screen.at(row, column));
    }
  }

  const bool cursorWanted = screen.cursorVisible();
  if (cursorWanted) moveTo(out, screen.cursorRow(), screen.hostCursorColumn());
  if (cursorShown_ != cursorWanted) out += cursorWanted ? "\x1b[?25h" : "\x1b[?25l";
  cursorShown_ = cursorWanted;
  shown_ = screen;
  return out;
}

std::string Renderer::tooSmall(int columns, int rows) {
  invalidate();
  return "\x1b[0m\x1b[H\x1b[2JVOXPREP needs a terminal of at least 80 columns by 25 rows;\r\n"
         "this one has " +
         std::to_string(columns) + " by " + std::to_string(rows) + ". Please enlarge it to go on.";
}

std::string Renderer::end() const {
  // Row 25 then a line end: the shell's prompt comes below the last screen, whatever the
  // terminal's height.
  return "\x1b[0m\x1b[?7h\x1b[25;1H\r\n\x1b[?25h";
}

}  // namespace vox
