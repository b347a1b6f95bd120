/*
 * Draws a bordered window row by row. RowsOf builds the top, middle and bottom rows for one style
 * and width. DrawFrame prints the top row, repeats the middle row down to the bottom row, and adds
 * a shade shadow when the colour is in range. Every row is right - left characters wide.
 */
#include "panelkit/frame.hpp"

#include "console/screen/glyphs.hpp"
#include "console/screen/whole_number.hpp"

namespace vox {
namespace {

struct FrameRows {
  std::string top;
  std::string middle;
  std::string bottom;
};

// A run of `count` characters; the count is rounded where it is used, and a negative one (a
// window narrower than its border) is refused like any other bad repeat count.
std::string Run(float count, char c, const Site& site = Site::current()) {
  return std::string(Checked(count, 0, 32767, site), c);
}

// A row is a margin, a corner or side, width - 4 fill characters, a corner or side and a margin; a
// width of 20 gives 16 inside characters and 20 in all. A width below 4 is refused by Run.
FrameRows RowsOf(char style, float width) {
  const std::string margin = " ";
  const std::string inside = Run(width - 4, ' ');
  auto row = [&](char left, char fill, char right) {
    return margin + left + Run(width - 4, fill) + right + margin;
  };
  auto middle = [&](char left, char right) { return margin + left + inside + right + margin; };
  switch (style) {
    case '1':
      return {row(kSingleTopLeft, kSingleHorizontal, kSingleTopRight),
              middle(kSingleVertical, kSingleVertical),
              row(kSingleBottomLeft, kSingleHorizontal, kSingleBottomRight)};
    case '2':
      return {row(kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight),
              middle(kDoubleVertical, kDoubleVertical),
              row(kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight)};
    case '3':
      return {row(kLowerHalf, kLowerHalf, kLowerHalf), middle(kFullBlock, kFullBlock),
              row(kUpperHalf, kUpperHalf, kUpperHalf)};
    case '4':
      return {row(kSingleTopLeft, kSingleHorizontal, kDownDoubleLeftSingle),
              middle(kSingleVertical, kDoubleVertical),
              row(kUpSingleRightDouble, kDoubleHorizontal, kDoubleBottomRight)};
    default: {
      // An unknown style character fills the whole top and bottom edges, width - 2 of them between
      // the margins.
      const std::string edge = margin + Run(width - 2, style) + margin;
      return {edge, middle(style, style), edge};
    }
  }
}

}  // namespace

void DrawFrame(Console& con, float top, float left, float bottom, float right, std::string& style,
               float shadowColor) {
  // An empty style names no border character at all.
  if (style.empty()) Raise(err::kIllegalFunctionCall, Site::current());
  style.resize(1);
  const float width = right - left;
  const FrameRows rows = RowsOf(style[0], width);

  con.MoveCursor(top, left, 0);
  con.PrintText(rows.top, true);
  for (float r = top + 1; r <= bottom - 1; ++r) {
    con.MoveCursor(r, left, 0);
    con.PrintText(rows.middle, true);
  }
  con.MoveCursor(bottom, left, 0);
  con.PrintText(rows.bottom, true);

  // The shadow is drawn in shadowColor on black, and that colour stays current afterwards.
  if (shadowColor >= 0 && shadowColor <= 31) {
    con.SetColor(shadowColor, 0);
    for (float r = top + 1; r <= bottom; ++r) {
      // The frame's rows end at column right - 1, so the right shadow starts just past them.
      con.MoveCursor(r, right);
      con.PrintText(std::string(2, kMediumShade), true);
    }
    // Starting two columns in and width long, the lower shadow ends at right + 1, under the right
    // shadow's second column.
    con.MoveCursor(bottom + 1, left + 2);
    con.PrintText(Run(width, kMediumShade), true);
  }
}

}  // namespace vox
