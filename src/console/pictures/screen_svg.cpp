#include "console/pictures/screen_svg.hpp"

#include <array>
#include <functional>
#include <set>
#include <string_view>

#include "console/pictures/glyph_shapes.hpp"
#include "console/screen/cp437.hpp"

namespace vox {
namespace {

// The PC's sixteen text colours, as the VGA shows them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// The border shows as a margin of this many units around the cells.
constexpr int kMargin = 8;
constexpr int kScale = 2;  // the picture's size on a page, in pixels per unit
// Where a row's text stands: the font's baseline, two units above the cell's bottom like
// the VGA font's, and its size, which makes a monospace glyph about one cell wide.
constexpr int kBaseline = 12;
constexpr std::string_view kFontSize = "13.3";
// The cursor is the PC's underline: the cell's two lowest rows of units.
constexpr CellRect kCursor = {0, 14, kCellWidth, 2};

int Foreground(std::uint8_t attr) { return attr & 0x0F; }
int Background(std::uint8_t attr) { return (attr >> 4) & 0x07; }
bool Blinks(std::uint8_t attr) { return (attr & 0x80) != 0; }

bool IsBlank(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

char ShadeLetter(Shade shade) {
  switch (shade) {
    case Shade::kLight:
      return 'l';
    case Shade::kMedium:
      return 'm';
    case Shade::kDark:
      return 'd';
  }
  return 'l';
}

std::string N(int n) { return std::to_string(n); }

// The id of the pattern of a shade in a colour, as "l9" for the light shade in light blue.
std::string PatternId(Shade shade, int color) { return ShadeLetter(shade) + N(color); }

void AddRectPath(std::string& d, int x, int y, int width, int height) {
  d += "M" + N(x) + " " + N(y) + "h" + N(width) + "v" + N(height) + "h" + N(-width) + "z";
}

std::string RectElement(int x, int y, int width, int height, std::string_view fill,
                        bool blinks = false) {
  return "<rect x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(width) + "\" height=\"" +
         N(height) + "\" fill=\"" + std::string(fill) + (blinks ? "\" class=\"b\"/>\n" : "\"/>\n");
}

// Calls `emit(first, last)` for every run of neighbouring columns of a row whose cells are
// alike by `key`; cells for which `include` is false end a run and belong to none.
template <typename Key, typename Include>
void ForEachRun(const Screen& screen, int row, Key key, Include include,
                const std::function<void(int, int)>& emit) {
  int column = 1;
  while (column <= kScreenColumns) {
    if (!include(screen.at(row, column))) {
      ++column;
      continue;
    }
    int last = column;
    while (last < kScreenColumns && include(screen.at(row, last + 1)) &&
           key(screen.at(row, last + 1)) == key(screen.at(row, column))) {
      ++last;
    }
    emit(column, last);
    column = last + 1;
  }
}

int CellX(int column) { return (column - 1) * kCellWidth; }
int CellY(int row) { return (row - 1) * kCellHeight; }

std::string Backgrounds(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    ForEachRun(
        screen, row, [](const Cell& c) { return Background(c.attr); },
        [](const Cell&) { return true; },
        [&](int first, int last) {
          out += RectElement(CellX(first), CellY(row), (last - first + 1) * kCellWidth, kCellHeight,
                             kPalette[Background(screen.at(row, first).attr)]);
        });
  }
  return out;
}

// The shapes of the block, shade and box-drawing cells; the shade patterns they use are
// added to `patterns` as id and colour.
std::string Shapes(const Screen& screen, std::set<std::pair<Shade, int>>& patterns) {
  std::string out;
  auto drawn = [](const Cell& c) { return ShapeOf(c.ch).has_value(); };
  auto look = [](const Cell& c) { return std::pair{c.ch, c.attr & 0x8F}; };
  for (int row = 1; row <= kScreenRows; ++row) {
    ForEachRun(screen, row, look, drawn, [&](int first, int last) {
      const Cell& cell = screen.at(row, first);
      const GlyphShape shape = *ShapeOf(cell.ch);
      const int color = Foreground(cell.attr);
      const int x = CellX(first), y = CellY(row), cells = last - first + 1;
      if (shape.shade) {
        patterns.insert({*shape.shade, color});
        const std::string fill = "url(#" + PatternId(*shape.shade, color) + ")";
        out += RectElement(x, y, cells * kCellWidth, kCellHeight, fill, Blinks(cell.attr));
        return;
      }
      std::string d;
      for (const CellRect& r : shape.rects) {
        // A rectangle as wide as the cell joins its neighbours' into one.
        if (r.x == 0 && r.width == kCellWidth) {
          AddRectPath(d, x, y + r.y, cells * kCellWidth, r.height);
          continue;
        }
        for (int i = 0; i < cells; ++i) {
          AddRectPath(d, x + i * kCellWidth + r.x, y + r.y, r.width, r.height);
        }
      }
      out += "<path d=\"" + d + "\" fill=\"" + std::string(kPalette[color]) +
             (Blinks(cell.attr) ? "\" class=\"b\"/>\n" : "\"/>\n");
    });
  }
  return out;
}

std::string Patterns(const std::set<std::pair<Shade, int>>& patterns) {
  std::string out;
  for (const auto& [shade, color] : patterns) {
    const ShadeTile tile = TileOf(shade);
    std::string d;
    for (const CellRect& dot : tile.dots) AddRectPath(d, dot.x, dot.y, dot.width, dot.height);
    // The dots are smoothed, not snapped to pixels: on a picture scaled down they blend into
    // an even tint instead of stripes.
    out += "<pattern id=\"" + PatternId(shade, color) + "\" width=\"" + N(tile.width) +
           "\" height=\"" + N(tile.height) +
           "\" patternUnits=\"userSpaceOnUse\"><path shape-rendering=\"auto\" d=\"" + d +
           "\" fill=\"" + std::string(kPalette[color]) + "\"/></pattern>\n";
  }
  return out;
}

void AppendEscaped(std::string& out, char32_t glyph) {
  switch (glyph) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      AppendUtf8(out, glyph);
  }
}

// How a cell's character is written in the text: its colour, whether it blinks, and whether
// it is there only to be found, its shape being drawn instead. A blank looks alike with
// anything, so that it joins the run before it.
struct TextLook {
  int color = 0;
  bool blinks = false;
  bool hidden = false;
  friend bool operator==(const TextLook&, const TextLook&) = default;
};

TextLook LookOf(const Cell& cell) {
  if (ShapeOf(cell.ch)) return {0, false, true};
  return {Foreground(cell.attr), Blinks(cell.attr), false};
}

void OpenSpan(std::string& out, const TextLook& look) {
  if (look.hidden) {
    out += "<tspan class=\"h\">";
    return;
  }
  out += "<tspan fill=\"";
  out += kPalette[look.color];
  out += look.blinks ? "\" class=\"b\">" : "\">";
}

// Every row is one text element holding all of its 80 characters, each placed at the middle
// of its cell, so that the picture's text reads as the screen does whatever the font.
std::string TextRows(const Screen& screen) {
  std::string positions;
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (column > 1) positions += ' ';
    positions += N(CellX(column) + kCellWidth / 2);
  }
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    out += "<text x=\"" + positions + "\" y=\"" + N(CellY(row) + kBaseline) + "\">";
    std::optional<TextLook> open;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!(open && IsBlank(cell.ch))) {
        const TextLook look = LookOf(cell);
        if (open != look) {
          if (open) out += "</tspan>";
          OpenSpan(out, look);
          open = look;
        }
      }
      AppendEscaped(out, Cp437ToUnicode(cell.ch));
    }
    out += "</tspan></text>\n";
  }
  return out;
}

std::string Cursor(const Screen& screen) {
  if (!screen.cursorVisible()) return {};
  const int row = screen.cursorRow(), column = screen.hostCursorColumn();
  return RectElement(CellX(column) + kCursor.x, CellY(row) + kCursor.y, kCursor.width,
                     kCursor.height, kPalette[Foreground(screen.at(row, column).attr)], true);
}

}  // namespace

std::string ScreenSvg(const Screen& screen) {
  const int width = kScreenColumns * kCellWidth + 2 * kMargin;
  const int height = kScreenRows * kCellHeight + 2 * kMargin;
  std::set<std::pair<Shade, int>> patterns;
  const std::string shapes = Shapes(screen, patterns);

  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + N(width) + " " +
                    N(height) + "\" width=\"" + N(width * kScale) + "\" height=\"" +
                    N(height * kScale) + "\" shape-rendering=\"crispEdges\">\n<style>\n";
  out +=
      "text{font-family:'DejaVu Sans Mono','Cascadia Mono',Consolas,Menlo,'Liberation Mono',"
      "monospace;font-size:";
  out += kFontSize;
  out += "px;text-anchor:middle;white-space:pre}\n";
  out += ".h{fill-opacity:0}\n";
  out += ".b{animation:b 1s step-end infinite}\n";
  out += "@keyframes b{50%{visibility:hidden}}\n</style>\n";
  out += "<defs>\n" + Patterns(patterns) + "</defs>\n";
  out += RectElement(0, 0, width, height, kPalette[screen.borderColor() & 0x0F]);
  out +=
      "<g transform=\"translate(" + N(kMargin) + " " + N(kMargin) + ")\" xml:space=\"preserve\">\n";
  out += Backgrounds(screen);
  out += shapes;
  out += TextRows(screen);
  out += Cursor(screen);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace vox
