#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/screen.hpp"
#include "console/terminal/tty/glass.hpp"
#include "console/terminal/tty/output_charset.hpp"
#include "console/terminal/tty/palette.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/terminal_features.hpp"

namespace vox {

// Turns console frames into the bytes that show them on an ANSI terminal, writing only what
// the glass does not already show, in the fewest bytes the terminal's features allow. Each
// frame is planned whole (see PaintPlanner): rows with the cheapest mix of glyphs, repeats,
// erasing in colour and cursor moves; before that, where it saves bytes, the screen erased in
// one colour, or a block of rows that moved sent as lines deleted and inserted or a region
// scrolled. A blank whose foreground alone differs (or its blink, where blink does not light
// the background) looks the same and is left alone.
//
// In a window larger than the screen, the margins right of and below it keep the terminal's
// own colours: they are erased in them whenever the glass is unknown, and nothing erases in
// colour beyond the screen.
class Renderer {
 public:
  explicit Renderer(TerminalFeatures features, GlyphTable glyphs = GlyphTable(),
                    std::string paletteSet = {}, std::string paletteReset = {});
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;
  ~Renderer();

  // What to write before the first frame, and again after the terminal was handed to another
  // program: the cursor hidden, no autowrap (a glyph in column 80 must not move the cursor
  // on), the line-drawing set ready and the palette set where they are used.
  std::string begin();
  // The bytes that make the glass show `screen`; between the set and the reset of mode 2026
  // where the terminal has synchronized output.
  std::string frame(const Screen& screen);
  // Plans `screen` as the next frame, as if the terminal repeated every glyph, while it has yet
  // to answer whether it does: start-up plans the first frame while the answers are on their
  // way. frame() with the same screen takes the plan as it is where the answer turns out so,
  // and plans afresh where not; nothing the renderer knows of the glass changes before.
  void planAhead(const Screen& screen);
  // The next frame repaints every cell: the glass is no longer what was written.
  void invalidate();
  // What to write at the end: the last screen stays, the cursor goes below it and is shown,
  // the colours (and the palette), the character set and autowrap are as the shell expects
  // them.
  std::string end() const;
  // What to write before another program has the terminal (an interpreter on loan): its own
  // palette back, autowrap and a shown cursor, in the colours last written.
  std::string lend() const;
  // What a crash writes before the modes go back (fixed once the renderer is made, so that a
  // signal handler can write it as it is): the terminal's colours, character set and palette,
  // autowrap and a shown cursor on a fresh line.
  std::string crashReset() const;
  // A notice for a terminal too small for the screen, in place of frames until it grows.
  std::string tooSmall(int columns, int rows);
  // The terminal window's size in cells. A window of another size than the screen's has
  // margins to keep in the terminal's colours; a change repaints.
  void setWindow(int columns, int rows);

  const TerminalFeatures& features() const;
  // What the terminal answered to RepeatProbe().
  void learnRepeat(const RepeatAnswer& answer);
  // What the terminal answered to the question whether it has synchronized output (mode 2026).
  void learnSynchronizedOutput(bool has);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The renderer for a terminal: $TERM, its terminfo entry (or nothing), the locale's character
// set (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")) and the palette asked for.
Renderer RendererFor(std::string_view term, const std::optional<TerminfoFacts>& entry,
                     std::string_view codeset, Palette palette);

}  // namespace vox
