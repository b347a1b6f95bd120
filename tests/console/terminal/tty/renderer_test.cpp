// The renderer's bytes read back through a model terminal of each kind must show the console's
// cells, colours included, while writing only what changed and sending nothing the terminal
// does not understand.
#include "console/terminal/tty/renderer.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <vector>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/families.hpp"
#include "console/terminal/tty/narrow_stripe.hpp"
#include "console/terminal/tty/paint_plan.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/typical_walk.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

struct Rendering : ::testing::TestWithParam<Family> {
  ConsoleMachine m;
  Renderer renderer{AsAnswered(GetParam().rules, KnownFeatures(GetParam().term))};
  AnsiModel model{100, 30, GetParam().rules};

  void show(const std::string& when) {
    model.feed(renderer.frame(m.screen()));
    EXPECT_EQ(DifferenceFrom(model, m.screen()), std::nullopt) << when;
    EXPECT_TRUE(model.faults().empty()) << when << ": " << model.faults().front();
  }
};

TEST_P(Rendering, EveryFrameReadsBackAsTheConsolesCells) {
  model.feed(renderer.begin());
  m.con.SetTextWindow(1, 25);
  show("start");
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
  m.con.SetColor(20, 2);  // blinking blanks: they light the background on the Linux console
  m.con.MoveCursor(12, 1);
  m.con.PrintText(std::string(80, ' '));
  m.con.MoveCursor(13, 41);
  m.con.PrintText(std::string(40, ' ') + "  x  ");
  show("blinking blanks");
  m.con.SetColor(15, 1);
  m.con.ClearScreen();
  show("cleared");
  EXPECT_FALSE(model.cursorVisible());
}

TEST_P(Rendering, AnUnchangedScreenWritesNothingAndOneCellWritesLittle) {
  renderer.frame(m.screen());
  EXPECT_EQ(renderer.frame(m.screen()), "");
  m.con.MoveCursor(12, 40);
  m.con.PrintText("x");
  const std::string bytes = renderer.frame(m.screen());
  EXPECT_LE(bytes.size(), 12u) << bytes;
  model.feed(bytes);
  EXPECT_EQ(model.at(12, 40).glyph, U'x');
}

TEST_P(Rendering, ATypedCharacterAfterTheLastOneCostsOneByte) {
  m.con.MoveCursor(7, 15);
  m.con.PrintText(std::string(20, '\xB1'));
  renderer.frame(m.screen());
  m.con.MoveCursor(7, 15);
  m.con.PrintText("C");
  renderer.frame(m.screen());
  m.con.PrintText(":");
  EXPECT_EQ(renderer.frame(m.screen()), ":");
}

TEST_P(Rendering, TheCursorIsShownWhereTheConsoleHasItOnlyWhenVisible) {
  renderer.frame(m.screen());
  m.con.MoveCursor(7, 33, 1);
  model.feed(renderer.frame(m.screen()));
  EXPECT_TRUE(model.cursorVisible());
  EXPECT_EQ(model.row(), 7);
  EXPECT_EQ(model.column(), 33);
  m.con.MoveCursor(7, 33, 0);
  model.feed(renderer.frame(m.screen()));
  EXPECT_FALSE(model.cursorVisible());
}

TEST_P(Rendering, RowsThatMovedGoAsLinesDeletedOrInsertedOrAScroll) {
  m.con.SetTextWindow(1, 25);
  auto fill = [this](int shift) {
    m.con.SetColor(7, 1);
    m.con.ClearScreen();
    for (int r = 1; r <= 25; ++r) {
      const int line = r - (r >= 5 && r <= 20 ? shift : 0);
      if (r >= 5 && r <= 20 && (line < 5 || line > 20)) continue;
      m.con.SetColor(9 + line % 6, line % 3);
      m.con.MoveCursor(r, 1 + line % 7);
      m.con.PrintText("line " + std::to_string(line) + " of the list, moved as one block");
    }
  };
  fill(0);
  show("before");
  for (int shift : {3, -2, 1}) {
    fill(shift);
    const std::string moved = renderer.frame(m.screen());
    model.feed(moved);
    EXPECT_EQ(DifferenceFrom(model, m.screen()), std::nullopt) << shift;
    EXPECT_TRUE(model.faults().empty()) << shift;
    Renderer fresh(renderer.features());
    const std::size_t whole = fresh.frame(m.screen()).size();
    EXPECT_LT(moved.size() * 3, whole) << "shifted by " << shift << ": " << moved.size();
  }
}

TEST_P(Rendering, InvalidateRepaintsEverything) {
  m.con.SetColor(15, 1);
  m.con.ClearScreen();
  m.con.PrintText("text");
  model.feed(renderer.frame(m.screen()));
  AnsiModel fresh(80, 25, GetParam().rules);
  renderer.invalidate();
  fresh.feed(renderer.frame(m.screen()));
  EXPECT_EQ(DifferenceFrom(fresh, m.screen()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, Rendering, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) {
                           std::string name = std::to_string(info.index) + info.param.term;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Where the terminal erases in colour, a screen of blanks costs a few bytes, and a blank
// whose foreground alone changes is left as it is.
TEST(RenderingBytes, BlanksAreErasedInTheirBackgroundAndTheirForegroundIsNotRedrawn) {
  ConsoleMachine m;
  Renderer renderer(family::kXterm);
  AnsiModel model(80, 25);
  m.con.SetTextWindow(1, 25);
  m.con.SetColor(15, 1);
  m.con.ClearScreen();
  const std::string first = renderer.frame(m.screen());
  EXPECT_LE(first.size(), 20u) << first;
  model.feed(first);
  m.con.SetColor(14, 1);
  m.con.ClearScreen();
  EXPECT_EQ(renderer.frame(m.screen()), "");
  m.con.SetColor(14, 4);
  m.con.MoveCursor(5, 1);
  m.con.PrintText(std::string(80, ' '));
  const std::string row = renderer.frame(m.screen());
  EXPECT_LE(row.size(), 12u) << row;
  model.feed(row);
  EXPECT_EQ(DifferenceFrom(model, m.screen()), std::nullopt);
}

TEST(RenderingBytes, ARunOfOneGlyphIsRepeatedWhereTheTerminalCan) {
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.MoveCursor(3, 1);
  m.con.PrintText(std::string(80, '='));
  m.con.MoveCursor(4, 1);
  m.con.PrintText(std::string(80, '\xB0'));  // three bytes a glyph
  struct Case {
    const char* terminal;
    bool repeat, repeatWide;
    std::size_t most;
  };
  const Case cases[] = {
      {"repeats every glyph", true, true, 30},
      {"repeats one-byte glyphs only", true, false, 30 + 240},
      {"does not repeat", false, false, 30 + 80 + 240},
  };
  for (const Case& k : cases) {
    TerminalFeatures features = family::kXterm;
    features.repeatChar = k.repeat;
    features.repeatWide = k.repeatWide;
    Renderer renderer(features);
    renderer.frame(ConsoleMachine().screen());
    const std::string bytes = renderer.frame(m.screen());
    EXPECT_LE(bytes.size(), k.most) << k.terminal;
    EXPECT_GE(bytes.size(), k.most - 30) << k.terminal;
  }
}

// The bytes of `screen` painted in one sweep from nothing, over the backdrop's colours (those
// of its bottom left cell) erased first, as the renderer paints it without a second sweep.
std::size_t InLineBytes(const TerminalFeatures& features, const Screen& screen) {
  PaintRules rules{features, GlyphTable(), true};
  PaintCosts costs(rules);
  Glass glass;
  std::string bytes;
  GlassWriter writer(rules, glass, bytes);
  writer.pen(screen.at(25, 1).attr, false);
  writer.eraseScreen();
  CarryOut(PaintPlanner(rules, costs).plan(glass, screen), screen, writer);
  writer.showCursor(screen.cursorVisible());
  return bytes.size();
}

// A window's shadow down its right side is painted once the rest is drawn, in one sweep down
// it, rather than in line, where every row of the window pays to change the pen to the
// shadow's and back.
TEST(RenderingBytes, AWindowsShadowIsPaintedInASecondSweepDownIt) {
  const Screen& introduction = TypicalWalkFrames().front().screen;
  for (const bool repeat : {true, false}) {
    TerminalFeatures features = family::kXterm;
    features.repeatChar = features.repeatWide = repeat;
    Renderer renderer(features);
    const std::string frame = renderer.frame(introduction);
    AnsiModel model(80, 25, kFamilies[0].rules);  // xterm, which repeats every glyph
    model.feed(frame);
    EXPECT_EQ(DifferenceFrom(model, introduction), std::nullopt);

    // Some twenty bytes for each of the shadow's fifteen rows.
    EXPECT_LT(frame.size() + 15 * 10, InLineBytes(features, introduction)) << "repeat " << repeat;
  }
}

// A stripe that is not surely shorter in a second sweep is painted in line or in a second
// sweep, whichever is the shorter, and either way the screen reads back whole.
TEST(RenderingBytes, AStripeTakesTheShorterWay) {
  struct Case {
    const char* stripe;
    std::uint8_t fore, back;  // the stripe's colours
    bool endsItsRows;
    bool secondSweepShorter;
  };
  const Case cases[] = {
      {"a column of shade in other colours, the window going on after it", 0, 0, false, true},
      // In line they cost no change of pen: the window's blanks show them.
      {"blanks in the window's background with another foreground", 10, 4, false, false},
      {"such blanks at the window's right edge", 10, 4, true, false},
  };
  for (const Case& k : cases) {
    ConsoleMachine m;
    m.con.SetTextWindow(1, 25);
    m.con.SetColor(15, 1);
    m.con.ClearScreen();
    m.con.SetColor(14, 4);
    for (int r = 3; r <= 20; ++r) {
      m.con.MoveCursor(r, 5);
      m.con.PrintText(k.endsItsRows ? "  the window's text stops"
                                    : "  the window's text, which goes on past the stripe     ");
    }
    m.con.SetColor(k.fore, k.back);
    for (int r = 4; r <= 19; ++r) {
      m.con.MoveCursor(r, 30);
      m.con.PrintText(k.fore == 0 ? "\xB1\xB1" : "  ");
    }
    const Screen& screen = m.screen();
    ASSERT_TRUE(NarrowStripe(&screen.at(1, 1)).has_value()) << k.stripe;
    TerminalFeatures features = family::kXterm;
    features.repeatChar = features.repeatWide = true;
    Renderer renderer(features);
    const std::string frame = renderer.frame(screen);
    AnsiModel model(80, 25, kFamilies[0].rules);
    model.feed(frame);
    EXPECT_EQ(DifferenceFrom(model, screen), std::nullopt) << k.stripe;

    const std::size_t inLine = InLineBytes(features, screen);
    if (k.secondSweepShorter) {
      EXPECT_LT(frame.size() + 16 * 4, inLine) << k.stripe;
    } else {
      EXPECT_EQ(frame.size(), inLine) << k.stripe;
    }
  }
}

// A row of blanks alone, in looks whose foregrounds differ, painted on a glass nothing is known
// of: a pen taken for one look keeps its foreground on the next, which the planner must have
// among its pens, or it finds no way through the row (and once walked back through it for
// ever).
TEST_P(Rendering, ARowOfBlanksInSeveralLooksFromNothing) {
  m.con.SetTextWindow(1, 25);
  m.con.SetColor(12, 0);
  m.con.ClearScreen();
  m.con.SetColor(0, 1);
  m.con.MoveCursor(1, 25);
  m.con.PrintText(std::string(12, ' '));
  m.con.SetColor(7, 3);
  m.con.MoveCursor(2, 40);
  m.con.PrintText(std::string(5, ' '));
  show("blanks in three looks");
  renderer.invalidate();
  show("again, from nothing");
}

// A frame planned while the terminal has yet to say whether it repeats glyphs is, once it has
// said, the frame a renderer that knew it from the start would write, whatever it said; and a
// plan made for one screen is never written for another.
TEST(RenderingBytes, AFramePlannedAheadOfTheAnswerIsTheFrameTheAnswerCallsFor) {
  ConsoleMachine m;
  m.con.SetTextWindow(1, 25);
  m.con.MoveCursor(3, 1);
  m.con.PrintText(std::string(80, '='));
  m.con.MoveCursor(4, 1);
  m.con.PrintText(std::string(80, '\xB0'));
  ConsoleMachine other;
  other.con.MoveCursor(5, 5);
  other.con.PrintText("other");
  struct Case {
    const char* answer;
    std::vector<int> columns;  // where the probes left the cursor
  };
  const Case cases[] = {
      {"repeats every glyph", {4, 4}},
      {"repeats one-byte glyphs only", {4, 2}},
      {"does not repeat", {2, 2}},
      {"never answers", {}},
  };
  for (const Case& k : cases) {
    RepeatAnswer answer;
    for (int column : k.columns) answer.record(column);
    TerminalFeatures listed = family::kXterm;
    listed.repeatListed = true;
    Renderer knowing(listed), ahead(listed);
    if (!k.columns.empty()) knowing.learnRepeat(answer);
    ahead.planAhead(m.screen());
    if (!k.columns.empty()) ahead.learnRepeat(answer);
    EXPECT_EQ(ahead.frame(m.screen()), knowing.frame(m.screen())) << k.answer;
    // The next frame starts from the glass the first one left.
    EXPECT_EQ(ahead.frame(other.screen()), knowing.frame(other.screen())) << k.answer;
  }
  // Planned for one screen, then asked for another: the other is planned afresh.
  TerminalFeatures features = family::kXterm;
  features.repeatListed = features.repeatChar = features.repeatWide = true;
  Renderer ahead(features), plain(features);
  ahead.planAhead(m.screen());
  EXPECT_EQ(ahead.frame(other.screen()), plain.frame(other.screen()));
  // And after the glass was lost, a plan made before is not used.
  ahead.planAhead(m.screen());
  ahead.invalidate();
  plain.invalidate();
  EXPECT_EQ(ahead.frame(m.screen()), plain.frame(m.screen()));
}

TEST(RenderingBytes, TheRepeatProbesAnswersComeOutOfTheInput) {
  struct Case {
    std::vector<std::string> inputs;  // as they come
    bool complete, oneByte, wide;
    const char* left;
  };
  const Case cases[] = {
      {{"\x1b[1;4R\x1b[1;4R"}, true, true, true, ""},
      {{"x\x1b[1;4R", "\x1b[Ay\x1b[1;2R"}, true, true, false, "x\x1b[Ay"},
      {{"\x1b[1;2R\x1b[1;2R\x1b[1;4R"}, true, false, false, "\x1b[1;4R"},  // two answers only
      {{"\x1b[1;4R\x1b[1;4"}, false, true, false, "\x1b[1;4"},             // the second to come
      {{"\r"}, false, false, false, "\r"},
  };
  for (const Case& k : cases) {
    RepeatAnswer answer;
    std::string left;
    bool complete = false;
    for (std::string input : k.inputs) {
      complete = answer.take(input);
      left += input;
    }
    TerminalFeatures features;
    answer.applyTo(features);
    EXPECT_EQ(complete, k.complete) << k.inputs[0];
    EXPECT_EQ(features.repeatChar, k.oneByte) << k.inputs[0];
    EXPECT_EQ(features.repeatWide, k.wide) << k.inputs[0];
    EXPECT_EQ(left, k.left) << k.inputs[0];
  }
  // Asked of model terminals, the probe tells the three kinds apart.
  for (const Family& family : kFamilies) {
    const TerminalFeatures features = AsAnswered(family.rules, family::kXterm);
    EXPECT_EQ(features.repeatChar, family.rules.repeat) << family.rules.name;
    EXPECT_EQ(features.repeatWide, family.rules.repeat && family.rules.repeatWide)
        << family.rules.name;
  }
}

TEST(RenderingEnd, LeavesTheScreenAndShowsTheCursorBelowIt) {
  Renderer renderer(family::kXterm);
  AnsiModel model(80, 30);
  ConsoleMachine m;
  m.con.MoveCursor(3, 3);
  m.con.PrintText("kept");
  model.feed(renderer.frame(m.screen()));
  model.feed(renderer.end());
  EXPECT_EQ(model.at(3, 3).glyph, U'k');
  EXPECT_TRUE(model.cursorVisible());
  EXPECT_EQ(model.row(), 26);
  EXPECT_EQ(model.column(), 1);
}

}  // namespace
}  // namespace vox::test

namespace vox::test {
namespace {

TEST(RenderingSynchronizedOutput, EveryFrameBetweenSetAndResetOnlyWhereTheTerminalHasIt) {
  ConsoleMachine m;
  m.con.SetColor(15, 1);
  m.con.ClearScreen();
  for (bool has : {true, false}) {
    Renderer renderer(family::kXterm);
    renderer.learnSynchronizedOutput(has);
    AnsiModel model(80, 25);
    const std::string first = renderer.frame(m.screen());
    model.feed(first);
    EXPECT_EQ(DifferenceFrom(model, m.screen()), std::nullopt);
    EXPECT_FALSE(model.synchronizing());
    const std::size_t sets = first.find("\x1b[?2026h") == 0 ? 1 : 0;
    const bool resetLast = first.size() >= 8 && first.substr(first.size() - 8) == "\x1b[?2026l";
    EXPECT_EQ(sets == 1 && resetLast, has) << first;
    EXPECT_EQ(first.find("2026") != std::string::npos, has);
    EXPECT_EQ(renderer.frame(m.screen()), "");  // nothing to show: not even the wrapping
    m.con.MoveCursor(3, 3);
    m.con.PrintText("one more");
    const std::string next = renderer.frame(m.screen());
    EXPECT_EQ(next.find("\x1b[?2026h") == 0, has) << next;
  }
}

TEST(RenderingWindow, TheMarginsOfALargerWindowKeepTheTerminalsColours) {
  for (const Family& family : kFamilies) {
    ConsoleMachine m;
    m.con.SetTextWindow(1, 25);
    Renderer renderer(AsAnswered(family.rules, KnownFeatures(family.term)));
    renderer.setWindow(100, 30);
    AnsiModel model(100, 30, family.rules);
    model.feed("\x1b[41m\x1b[2J");  // whatever was there: red, from a shell
    model.feed(renderer.begin());
    auto check = [&](const std::string& when) {
      model.feed(renderer.frame(m.screen()));
      EXPECT_EQ(DifferenceFrom(model, m.screen()), std::nullopt) << family.rules.name << when;
      EXPECT_TRUE(model.faults().empty()) << family.rules.name << when;
      for (int r = 1; r <= 30; ++r) {
        for (int c = 1; c <= 100; ++c) {
          if (r <= 25 && c <= 80) continue;
          ASSERT_EQ(model.at(r, c).bg, -1)
              << family.rules.name << when << ": row " << r << ", column " << c;
        }
      }
    };
    m.con.SetColor(15, 1);
    m.con.ClearScreen();
    m.con.PrintText("blue, with its lines ending in blanks");
    check(", the first frame");
    for (int r = 3; r <= 20; ++r) {
      m.con.MoveCursor(r, 1);
      m.con.SetColor(14, r % 7);
      m.con.PrintText("row " + std::to_string(r) + std::string(60, ' '));
    }
    check(", rows written");
    for (int r = 20; r >= 6; --r) {  // rows 3-17 move down by three
      m.con.MoveCursor(r, 1);
      m.con.SetColor(14, (r - 3) % 7);
      m.con.PrintText("row " + std::to_string(r - 3) + std::string(60, ' '));
    }
    check(", rows moved");
    for (int shift : {1, -2, 3}) {  // the whole screen, and blocks that reach its last row
      for (int r = 1; r <= 25; ++r) {
        m.con.MoveCursor(r, 1);
        m.con.SetColor(14, (r + shift + 7) % 7);
        m.con.PrintText("all of row " + std::to_string(r + shift) + std::string(50, ' '));
      }
      check(", every row moved by " + std::to_string(shift));
    }
    m.con.SetColor(15, 4);
    m.con.ClearScreen();
    check(", red all over");
    renderer.invalidate();  // a resize, a loan, a stop
    model.feed("\x1b[44m\x1b[2J");
    check(", after the glass was lost");
    model.feed(renderer.end());
    EXPECT_EQ(model.background(), -1) << family.rules.name;
    EXPECT_EQ(model.foreground(), -1) << family.rules.name;
    EXPECT_FALSE(model.bold()) << family.rules.name;
  }
}

TEST(RenderingPalette, TheVgaColoursAtBeginAndTheTerminalsOwnAtEveryEnd) {
  struct Case {
    const char* value;
    std::optional<Palette> palette;
  };
  const Case settings[] = {
      {nullptr, Palette::kTerminals}, {"", Palette::kTerminals}, {"vga", Palette::kVga},
      {"VGA", Palette::kVga},         {"ega", std::nullopt},
  };
  for (const Case& k : settings) {
    EXPECT_EQ(PaletteFromSetting(k.value), k.palette) << (k.value ? k.value : "unset");
  }
  for (const Family& family : kFamilies) {
    Renderer vga = RendererFor(family.term, std::nullopt, "UTF-8", Palette::kVga);
    AnsiModel model(80, 25, family.rules);
    model.feed(vga.begin());
    EXPECT_TRUE(model.faults().empty()) << family.rules.name;
    // ANSI order: 1 is red (PC 4), 4 blue (PC 1), 3 brown (PC 6), 12 light blue (PC 9).
    EXPECT_EQ(model.palette()[1], 0xAA0000) << family.rules.name;
    EXPECT_EQ(model.palette()[4], 0x0000AA) << family.rules.name;
    EXPECT_EQ(model.palette()[3], 0xAA5500) << family.rules.name;
    EXPECT_EQ(model.palette()[12], 0x5555FF) << family.rules.name;
    EXPECT_EQ(model.palette()[15], 0xFFFFFF) << family.rules.name;
    for (const std::string& giveBack : {vga.end(), vga.lend(), vga.crashReset()}) {
      model.feed(vga.begin());
      model.feed(giveBack);
      for (long colour : model.palette()) EXPECT_EQ(colour, -1) << family.rules.name;
    }
    Renderer own = RendererFor(family.term, std::nullopt, "UTF-8", Palette::kTerminals);
    EXPECT_EQ((own.begin() + own.end() + own.lend()).find("\x1b]"), std::string::npos);
  }
}

}  // namespace
}  // namespace vox::test
