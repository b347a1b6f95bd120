#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vox {

// A cell of a picture is 8 units wide and 16 high: the pixel grid of the PC's VGA text font.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// A rectangle in a cell's units, from its top left corner.
struct CellRect {
  int x, y, width, height;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The dot patterns of the three shade characters, as the VGA font draws them.
enum class Shade { kLight, kMedium, kDark };

// The foreground of a block, shade or box-drawing character drawn as shapes rather than as a
// font's glyph, so that neighbouring cells join without a gap whatever the font: either a
// shade pattern over the whole cell, or rectangles. Box lines are 2 units thick and run to
// the cell's edges; the two lines of a double line stand 4 units apart.
struct GlyphShape {
  std::optional<Shade> shade;
  std::vector<CellRect> rects;
};

// The shape of a code page 437 character, or nothing for a character that a font draws.
std::optional<GlyphShape> ShapeOf(std::uint8_t code);

// The dots of one tile of a shade pattern: `width` by `height` units, repeated over the
// picture from its origin, so that shaded cells side by side continue one another.
struct ShadeTile {
  int width, height;
  std::vector<CellRect> dots;
};
ShadeTile TileOf(Shade shade);

}  // namespace vox
