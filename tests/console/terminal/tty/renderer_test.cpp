// The renderer's bytes read back through a model terminal of each kind must show the console's
// cells, colours included, while writing only what changed and sending nothing the terminal
// does not understand.
#include "console/terminal/tty/renderer.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/families.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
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
