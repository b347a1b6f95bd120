#include "console/pictures/glyph_shapes.hpp"

#include <array>

namespace vox {
namespace {

// The weight of a box line's arm: none, single or double.
enum Weight : std::uint8_t { kNone = 0, kSingle = 1, kDouble = 2 };

struct Arms {
  Weight up, down, left, right;
};

// The box-drawing characters 0xB3 to 0xDA by the arms they reach out with.
constexpr std::array<Arms, 0xDA - 0xB3 + 1> kBoxArms = {{
    {kSingle, kSingle, kNone, kNone},      // B3 │
    {kSingle, kSingle, kSingle, kNone},    // B4 ┤
    {kSingle, kSingle, kDouble, kNone},    // B5 ╡
    {kDouble, kDouble, kSingle, kNone},    // B6 ╢
    {kNone, kDouble, kSingle, kNone},      // B7 ╖
    {kNone, kSingle, kDouble, kNone},      // B8 ╕
    {kDouble, kDouble, kDouble, kNone},    // B9 ╣
    {kDouble, kDouble, kNone, kNone},      // BA ║
    {kNone, kDouble, kDouble, kNone},      // BB ╗
    {kDouble, kNone, kDouble, kNone},      // BC ╝
    {kDouble, kNone, kSingle, kNone},      // BD ╜
    {kSingle, kNone, kDouble, kNone},      // BE ╛
    {kNone, kSingle, kSingle, kNone},      // BF ┐
    {kSingle, kNone, kNone, kSingle},      // C0 └
    {kSingle, kNone, kSingle, kSingle},    // C1 ┴
    {kNone, kSingle, kSingle, kSingle},    // C2 ┬
    {kSingle, kSingle, kNone, kSingle},    // C3 ├
    {kNone, kNone, kSingle, kSingle},      // C4 ─
    {kSingle, kSingle, kSingle, kSingle},  // C5 ┼
    {kSingle, kSingle, kNone, kDouble},    // C6 ╞
    {kDouble, kDouble, kNone, kSingle},    // C7 ╟
    {kDouble, kNone, kNone, kDouble},      // C8 ╚
    {kNone, kDouble, kNone, kDouble},      // C9 ╔
    {kDouble, kNone, kDouble, kDouble},    // CA ╩
    {kNone, kDouble, kDouble, kDouble},    // CB ╦
    {kDouble, kDouble, kNone, kDouble},    // CC ╠
    {kNone, kNone, kDouble, kDouble},      // CD ═
    {kDouble, kDouble, kDouble, kDouble},  // CE ╬
    {kSingle, kNone, kDouble, kDouble},    // CF ╧
    {kDouble, kNone, kSingle, kSingle},    // D0 ╨
    {kNone, kSingle, kDouble, kDouble},    // D1 ╤
    {kNone, kDouble, kSingle, kSingle},    // D2 ╥
    {kDouble, kNone, kNone, kSingle},      // D3 ╙
    {kSingle, kNone, kNone, kDouble},      // D4 ╘
    {kNone, kSingle, kNone, kDouble},      // D5 ╒
    {kNone, kDouble, kNone, kSingle},      // D6 ╓
    {kDouble, kDouble, kSingle, kSingle},  // D7 ╫
    {kSingle, kSingle, kDouble, kDouble},  // D8 ╪
    {kSingle, kNone, kSingle, kNone},      // D9 ┘
    {kNone, kSingle, kNone, kSingle},      // DA ┌
}};

constexpr int kHalfLine = 1;  // a line is 2 units thick
constexpr int kApart = 2;     // each line of a double line stands this far from the centre

// One arm seen from the centre of the cell: along an axis (x for left and right), pointing
// to the low or the high edge, with the arms across it on the low and high side.
struct ArmView {
  Weight self, opposite, acrossLow, acrossHigh;
  int centre, end;  // the centre and the edge along the arm's axis
};

// Where the line of an arm at offset `side` (-1 towards acrossLow, +1 towards acrossHigh, 0
// for a single line) stops near the centre, as a distance from the centre towards the arm's
// own edge (negative: past the centre).
int InnerEnd(const ArmView& arm, int side) {
  const Weight near = side < 0 ? arm.acrossLow : arm.acrossHigh;
  const Weight far = side < 0 ? arm.acrossHigh : arm.acrossLow;
  const bool acrossDouble = arm.acrossLow == kDouble || arm.acrossHigh == kDouble;
  if (side == 0) {
    // A single line meets a double one across it at its near line, or, turning a corner,
    // at its far line; through a crossing it runs on.
    if (!acrossDouble || arm.opposite != kNone) return 0;
    return arm.acrossLow != kNone && arm.acrossHigh != kNone ? kApart : -kApart;
  }
  if (near == kDouble) return kApart;  // the inner corner with the double arm on this side
  if (near == kSingle || arm.opposite != kNone) return 0;
  if (far == kDouble) return -kApart;  // the outer corner of two double arms
  return 0;
}

void AddArm(std::vector<CellRect>& rects, Weight weight, bool vertical, bool towardsHigh,
            const ArmView& view) {
  if (weight == kNone) return;
  const int acrossCentre = vertical ? kCellWidth / 2 : kCellHeight / 2;
  for (int side : weight == kDouble ? std::array{-1, 1} : std::array{0, 0}) {
    const int inner = InnerEnd(view, side);
    // From the inner end, half a line further to close the corner, to the cell's edge.
    const int from = towardsHigh ? view.centre + inner - kHalfLine : 0;
    const int to = towardsHigh ? view.end : view.centre - inner + kHalfLine;
    const int across = acrossCentre + side * kApart - kHalfLine;
    if (vertical) {
      rects.push_back({across, from, 2 * kHalfLine, to - from});
    } else {
      rects.push_back({from, across, to - from, 2 * kHalfLine});
    }
    if (weight == kSingle) break;
  }
}

GlyphShape BoxShape(const Arms& a) {
  GlyphShape shape;
  const int cx = kCellWidth / 2, cy = kCellHeight / 2;
  // Across a vertical arm the low side is left; across a horizontal one it is up.
  AddArm(shape.rects, a.up, true, false, {a.up, a.down, a.left, a.right, cy, 0});
  AddArm(shape.rects, a.down, true, true, {a.down, a.up, a.left, a.right, cy, kCellHeight});
  AddArm(shape.rects, a.left, false, false, {a.left, a.right, a.up, a.down, cx, 0});
  AddArm(shape.rects, a.right, false, true, {a.right, a.left, a.up, a.down, cx, kCellWidth});
  return shape;
}

GlyphShape Rects(std::vector<CellRect> rects) { return GlyphShape{std::nullopt, std::move(rects)}; }

}  // namespace

std::optional<GlyphShape> ShapeOf(std::uint8_t code) {
  constexpr int w = kCellWidth, h = kCellHeight;
  switch (code) {
    case 0xB0:
      return GlyphShape{Shade::kLight, {}};
    case 0xB1:
      return GlyphShape{Shade::kMedium, {}};
    case 0xB2:
      return GlyphShape{Shade::kDark, {}};
    case 0xDB:  // █
      return Rects({{0, 0, w, h}});
    case 0xDC:  // ▄
      return Rects({{0, h / 2, w, h / 2}});
    case 0xDD:  // ▌
      return Rects({{0, 0, w / 2, h}});
    case 0xDE:  // ▐
      return Rects({{w / 2, 0, w / 2, h}});
    case 0xDF:  // ▀
      return Rects({{0, 0, w, h / 2}});
    default:
      break;
  }
  if (code >= 0xB3 && code <= 0xDA) return BoxShape(kBoxArms[code - 0xB3]);
  return std::nullopt;
}

ShadeTile TileOf(Shade shade) {
  // Two rows of the font repeat down the cell: ░ 0x22 0x88, ▒ 0x55 0xAA, ▓ 0xDD 0x77.
  switch (shade) {
    case Shade::kLight:
      return {4, 2, {{2, 0, 1, 1}, {0, 1, 1, 1}}};
    case Shade::kMedium:
      return {2, 2, {{1, 0, 1, 1}, {0, 1, 1, 1}}};
    case Shade::kDark:
      return {4, 2, {{0, 0, 2, 1}, {3, 0, 1, 1}, {1, 1, 3, 1}}};
  }
  return {1, 1, {}};
}

}  // namespace vox
