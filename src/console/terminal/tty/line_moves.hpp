#pragma once

#include <string>
#include <vector>

#include "console/terminal/tty/glass.hpp"

namespace vox {

// A block of rows moved up or down at once: rows `top` to `bottom` of the screen show what
// the glass shows `shift` rows higher up (lower down when negative).
struct LineMove {
  int top, bottom, shift;
};

// The moves worth trying before a frame, best first, at most `most`: for each distance, the
// runs of rows the new screen has where the glass has them at that distance, scored by the
// cells they would make right less those the rows they leave behind would spoil.
std::vector<LineMove> LineMoveCandidates(const PaintRules& rules, const Glass& glass,
                                         const Screen& screen, std::size_t most);

// Makes the move on the terminal, in the fewest bytes its features allow: deleting and
// inserting lines, or scrolling a region with IL/DL or with line feeds and reverse index.
// The rows it leaves take the pen's background where erasing is in colour, else they are
// unknown. In a window larger than the screen the pen goes back to the terminal's colours
// first, so that the margins the moved lines carry keep them.
void MoveLines(const PaintRules& rules, const LineMove& move, Glass& glass, std::string& out);

}  // namespace vox
