#pragma once

#include <string>
#include <vector>

#include "console/terminal/tty/terminal_features.hpp"

namespace vox {

// Whether a terminal's REP works, for one-byte glyphs and for glyphs of several bytes, can
// only be asked of the terminal: at the top left corner write an x, repeat it twice and ask
// where the cursor is; then the same with a three-byte glyph. The first frame erases what
// the probe wrote.
std::string RepeatProbe();

// The terminal's two answers to RepeatProbe(), read out of its input as they come.
class RepeatAnswer {
 public:
  // Takes the cursor position reports (ESC [ row ; column R) out of `input` until both
  // answers are in; true once they are.
  bool take(std::string& input);
  // One answer, the column a cursor position report gave, in the order the probes went out;
  // true once both answers are in.
  bool record(int column);
  bool complete() const;
  // What the answers allow: REP of one-byte glyphs, and of glyphs of several bytes.
  void applyTo(TerminalFeatures& features) const {
    features.repeatChar = repeated(0);
    features.repeatWide = repeated(0) && repeated(1);
  }

 private:
  bool repeated(std::size_t probe) const;
  std::vector<int> columns_;
};

}  // namespace vox
