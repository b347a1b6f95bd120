// The renderer's bytes read back through a model terminal must show the console's cells,
// colours included, while writing only what changed.
#include "console/tty/renderer.hpp"

#include <gtest/gtest.h>

#include "console/cp437.hpp"
#include "console/tty/ansi_model.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

// Swaps bits 0 and 2 of a colour number, so PC 1 becomes ANSI 4 and 6 becomes 3, because the two
// orders put red and blue on opposite bits.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Every cell of the model shows the glyph and the PC colours of the screen's cell.
void ExpectShows(const AnsiModel& model, const Screen& screen, const std::string& when) {
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& want = screen.at(r, c);
      const AnsiModel::Cell& got = model.at(r, c);
      const int fg = want.attr & 0x0F;
      // The low nibble is the foreground and its bit 3 is brightness. For example, attr 0x1E gives
      // fg 14, which maps 6 to 3 and adds 8 for ANSI 11.
      const int ansiFg = kAnsiOf[fg & 7] + (fg >= 8 ? 8 : 0);
      ASSERT_EQ(got.glyph, Cp437ToUnicode(want.ch)) << when << " at " << r << "," << c;
      ASSERT_EQ(got.fg, ansiFg) << when << " at " << r << "," << c;
      ASSERT_EQ(got.bg, kAnsiOf[(want.attr >> 4) & 7]) << when << " at " << r << "," << c;
      ASSERT_EQ(got.blink, (want.attr & 0x80) != 0) << when << " at " << r << "," << c;
    }
  }
}

struct Rendering : ::testing::TestWithParam<bool> {
  ConsoleMachine m;
  Renderer renderer{Renderer::Options{GetParam()}};
  // The model is larger than the console's screen, and ExpectShows checks only the screen's own
  // cells.
  AnsiModel model{100, 30};

  void show(const std::string& when) {
    model.feed(renderer.frame(m.screen()));
    ExpectShows(model, m.screen(), when);
  }
};

TEST_P(Rendering, EveryFrameReadsBackAsTheConsolesCells) {
  model.feed(Renderer::begin());
  m.con.SetTextWindow(1, 25);
  show("start");
  // Gives 32 foreground values, each at its own row and column, with background color % 8. The
  // CP437 bytes need multi-byte UTF-8 glyphs.
  for (int color = 0; color < 32; ++color) {
    m.con.SetColor(color, color % 8);
    m.con.MoveCursor(1 + color % 25, 1 + color * 2);
    m.con.PrintText(std::string("\xB0\xDB\x01\x7F") + static_cast<char>(color + 'A'));
  }
  show("all colours");
  m.con.SetColor(15, 1);
  m.con.MoveCursor(25, 1);
  m.con.PrintText(std::string(80, '\xCD'));  // the last cell of the last row too
  show("bottom row");
  m.con.SetColor(14, 4);
  m.con.MoveCursor(10, 10);
  m.con.PrintText("changed");
  show("a few cells");
  EXPECT_FALSE(model.cursorVisible());
}

TEST_P(Rendering, AnUnchangedScreenWritesNothingAndOneCellWritesLittle) {
  renderer.frame(m.screen());
  // The renderer compares against the frame it wrote last, so the same screen twice must produce
  // no bytes.
  EXPECT_EQ(renderer.frame(m.screen()), "");
  m.con.MoveCursor(12, 40);
  m.con.PrintText("x");
  const std::string bytes = renderer.frame(m.screen());
  // A budget of 12 bytes leaves room for a cursor move and one glyph, so a repaint of the whole
  // screen would fail this check.
  EXPECT_LE(bytes.size(), 12u) << bytes;
  model.feed(bytes);
  EXPECT_EQ(model.at(12, 40).glyph, U'x');
}

TEST_P(Rendering, TheCursorIsShownWhereTheConsoleHasItOnlyWhenVisible) {
  renderer.frame(m.screen());
  // The third argument acts as visibility here: 1 shows the cursor at 7,33 and 0 hides it.
  m.con.MoveCursor(7, 33, 1);
  model.feed(renderer.frame(m.screen()));
  EXPECT_TRUE(model.cursorVisible());
  EXPECT_EQ(model.row(), 7);
  EXPECT_EQ(model.column(), 33);
  m.con.MoveCursor(7, 33, 0);
  model.feed(renderer.frame(m.screen()));
  EXPECT_FALSE(model.cursorVisible());
}

TEST_P(Rendering, InvalidateRepaintsEverything) {
  m.con.SetColor(15, 1);
  m.con.ClearScreen();
  model.feed(renderer.frame(m.screen()));
  // A fresh model has seen none of the earlier bytes, so it matches the screen only if invalidate
  // makes the next frame write every cell.
  AnsiModel fresh(80, 25);
  renderer.invalidate();
  fresh.feed(renderer.frame(m.screen()));
  ExpectShows(fresh, m.screen(), "after invalidate");
}

INSTANTIATE_TEST_SUITE_P(SixteenAndEightColours, Rendering, ::testing::Values(false, true));

TEST(RenderingEnd, LeavesTheScreenAndShowsTheCursorBelowIt) {
  Renderer renderer{Renderer::Options{}};
  AnsiModel model(80, 30);
  ConsoleMachine m;
  m.con.MoveCursor(3, 3);
  m.con.PrintText("kept");
  model.feed(renderer.frame(m.screen()));
  model.feed(renderer.end());
  EXPECT_EQ(model.at(3, 3).glyph, U'k');
  EXPECT_TRUE(model.cursorVisible());
  // Row 26 is the line just below the screen; the 30-row model is tall enough to hold it.
  EXPECT_EQ(model.row(), 26);
  EXPECT_EQ(model.column(), 1);
}

}  // namespace
}  // namespace vox::test
