// Glyphs in the locale's character set: UTF-8 as they are; in a single-byte set those it has,
// lines and shades from the terminal's line-drawing set, look-alikes for the rest; read back
// through a model of a terminal set to that character set.
#include "console/terminal/tty/output_charset.hpp"

#include <gtest/gtest.h>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/families.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/terminfo.hpp"
#include "console/terminal/tty/typical_walk.hpp"

namespace vox::test {
namespace {

const LineDrawingSet kXtermLines{"", "\x1b(0", "\x1b(B",
                                 "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};
const LineDrawingSet kLinuxLines{
    "\x1b)0", "\x0e", "\x0f", "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"};

TEST(OutputCharset, TheLocalesCodesetNamesTheSet) {
  struct Case {
    const char* codeset;
    Charset charset;
  };
  const Case cases[] = {
      {"UTF-8", Charset::kUtf8},
      {"utf8", Charset::kUtf8},
      {"ISO-8859-1", Charset::kLatin1},
      {"ISO8859-1", Charset::kLatin1},
      {"iso88591", Charset::kLatin1},
      {"ISO-8859-15", Charset::kLatin9},
      {"IBM437", Charset::kCp437},
      {"ANSI_X3.4-1968", Charset::kAscii},
      {"", Charset::kAscii},
      {"EUC-JP", Charset::kAscii},
  };
  for (const Case& k : cases) EXPECT_EQ(CharsetForCodeset(k.codeset), k.charset) << k.codeset;
}

TEST(OutputCharset, EachGlyphInTheSetInTheLineDrawingSetOrAsALookAlike) {
  using Set = GlyphBytes::Set;
  struct Case {
    Charset charset;
    const LineDrawingSet* lines;
    std::uint8_t code;
    const char* bytes;
    Set set;
  };
  const LineDrawingSet none;
  const Case cases[] = {
      {Charset::kUtf8, &kXtermLines, 0xCD, "\u2550", Set::kEither},
      {Charset::kUtf8, &kXtermLines, 0x82, "\u00e9", Set::kEither},
      {Charset::kLatin1, &kXtermLines, 'A', "A", Set::kText},
      {Charset::kLatin1, &kXtermLines, ' ', " ", Set::kEither},
      {Charset::kLatin1, &kXtermLines, 0x82, "\xE9", Set::kText},      // é
      {Charset::kLatin1, &kXtermLines, 0xF8, "\xB0", Set::kText},      // ° is Latin-1
      {Charset::kLatin1, &kXtermLines, 0xAB, "\xBD", Set::kText},      // ½
      {Charset::kLatin1, &kXtermLines, 0xCD, "q", Set::kLineDrawing},  // ═ as ─
      {Charset::kLatin1, &kXtermLines, 0xC9, "l", Set::kLineDrawing},  // ╔ as ┌
      {Charset::kLatin1, &kXtermLines, 0xB7, "k", Set::kLineDrawing},  // ╖ as ┐
      {Charset::kLatin1, &kXtermLines, 0xBA, "x", Set::kLineDrawing},  // ║ as │
      {Charset::kLatin1, &kXtermLines, 0xB0, "a", Set::kLineDrawing},  // ░ as ▒
      {Charset::kLatin1, &kXtermLines, 0xDB, "a", Set::kLineDrawing},  // █: no block, ▒
      {Charset::kLatin1, &kLinuxLines, 0xDB, "0", Set::kLineDrawing},  // █ where there is one
      {Charset::kLatin1, &kXtermLines, 0xDC, "s", Set::kLineDrawing},  // ▄ as ⎽
      {Charset::kLatin1, &kXtermLines, 0xDF, "o", Set::kLineDrawing},  // ▀ as ⎺
      {Charset::kLatin1, &kXtermLines, 0xE3, "{", Set::kLineDrawing},  // π
      {Charset::kLatin1, &kXtermLines, 0x01, "o", Set::kText},         // ☺
      {Charset::kLatin1, &kXtermLines, 0xFE, "#", Set::kText},         // ■
      {Charset::kLatin9, &kXtermLines, 0xAB, "%", Set::kText},         // ½ is œ's place
      {Charset::kLatin9, &kXtermLines, 0x82, "\xE9", Set::kText},
      {Charset::kAscii, &kXtermLines, 0x82, "e", Set::kText},
      {Charset::kAscii, &kXtermLines, 0xF8, "f", Set::kLineDrawing},  // ° from the set
      {Charset::kAscii, &none, 0xCD, "=", Set::kText},                // no line drawing
      {Charset::kAscii, &none, 0xC9, "+", Set::kText},
      {Charset::kAscii, &none, 0xB0, ".", Set::kText},
      {Charset::kCp437, &kXtermLines, 0xCD, "\xCD", Set::kText},
      {Charset::kCp437, &kXtermLines, 0x01, "o", Set::kText},
  };
  for (const Case& k : cases) {
    const GlyphTable table(k.charset, *k.lines);
    EXPECT_EQ(table[k.code].view(), k.bytes) << static_cast<int>(k.charset) << " " << int{k.code};
    EXPECT_EQ(table[k.code].set, k.set) << static_cast<int>(k.charset) << " " << int{k.code};
  }
}

// The line of one weight that a box-drawing glyph of any weight comes to.
char32_t SingleLine(char32_t u) {
  struct Pair {
    char32_t from, to;
  };
  static constexpr Pair kPairs[] = {
      {U'─', U'─'}, {U'═', U'─'}, {U'│', U'│'}, {U'║', U'│'}, {U'┌', U'┌'}, {U'╒', U'┌'},
      {U'╓', U'┌'}, {U'╔', U'┌'}, {U'┐', U'┐'}, {U'╕', U'┐'}, {U'╖', U'┐'}, {U'╗', U'┐'},
      {U'└', U'└'}, {U'╘', U'└'}, {U'╙', U'└'}, {U'╚', U'└'}, {U'┘', U'┘'}, {U'╛', U'┘'},
      {U'╜', U'┘'}, {U'╝', U'┘'}, {U'├', U'├'}, {U'╞', U'├'}, {U'╟', U'├'}, {U'╠', U'├'},
      {U'┤', U'┤'}, {U'╡', U'┤'}, {U'╢', U'┤'}, {U'╣', U'┤'}, {U'┬', U'┬'}, {U'╤', U'┬'},
      {U'╥', U'┬'}, {U'╦', U'┬'}, {U'┴', U'┴'}, {U'╧', U'┴'}, {U'╨', U'┴'}, {U'╩', U'┴'},
      {U'┼', U'┼'}, {U'╪', U'┼'}, {U'╫', U'┼'}, {U'╬', U'┼'},
  };
  for (const Pair& pair : kPairs) {
    if (pair.from == u) return pair.to;
  }
  return 0;
}

// Whether a cell shows right on a terminal set to a single-byte character set: the glyph where
// the set has it, a line of one weight for a box-drawing glyph, the checkerboard for a shade,
// the scan line for a half block, some printable ASCII character for anything else.
bool ShowsRight(char32_t shown, std::uint8_t code, bool latin1, bool block) {
  const char32_t u = Cp437ToUnicode(code);
  if (u == U' ') return shown == U' ';
  if (latin1 && u >= 0xA0 && u <= 0xFF) return shown == u;
  if (u < 0x7F) return shown == u;
  if (const char32_t line = SingleLine(u)) return shown == line;
  switch (u) {
    case U'░':
    case U'▒':
    case U'▓':
      return shown == U'▒';
    case U'█':
      return shown == (block ? U'█' : U'▒');
    case U'▄':
      return shown == U'⎽';
    case U'▀':
      return shown == U'⎺';
    default:
      return shown > 0x20 && shown < 0x7F;
  }
}

class CharsetWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { frames_ = &TypicalWalkFrames(); }
  static const std::vector<WalkFrame>* frames_;
};

const std::vector<WalkFrame>* CharsetWalk::frames_ = nullptr;

TEST_F(CharsetWalk, ALatin1OrAnAsciiTerminalShowsEveryFrameInItsOwnCharacters) {
  for (const char* codeset : {"ISO-8859-1", "ANSI_X3.4-1968"}) {
    const bool latin1 = std::string(codeset) == "ISO-8859-1";
    for (const Family& family : kFamilies) {
      // As on this host's entry where it has one, else by name.
      const auto entry = ReadTerminfo(family.term, TerminfoFolders());
      TerminalRules rules = family.rules;
      rules.latin1 = true;
      Renderer renderer = RendererFor(family.term, entry, codeset, Palette::kTerminals);
      AnsiModel model(kScreenColumns, kScreenRows, rules);
      std::string all = renderer.begin();
      model.feed(all);
      for (std::size_t i = 0; i < frames_->size(); ++i) {
        const Screen& screen = (*frames_)[i].screen;
        if (i == frames_->size() / 2) renderer.invalidate();
        const std::string bytes = renderer.frame(screen);
        all += bytes;
        model.feed(bytes);
        ASSERT_TRUE(model.faults().empty()) << codeset << ", " << family.rules.name << ", frame "
                                            << i << ": " << model.faults().front();
        for (int r = 1; r <= kScreenRows; ++r) {
          for (int c = 1; c <= kScreenColumns; ++c) {
            const Cell& want = screen.at(r, c);
            ASSERT_TRUE(ShowsRight(model.at(r, c).glyph, want.ch, latin1, rules.lineDrawingBlock))
                << codeset << ", " << family.rules.name << ", frame " << i << ": row " << r
                << ", column " << c << " shows U+" << std::hex
                << static_cast<int>(model.at(r, c).glyph) << " for " << int{want.ch};
            ASSERT_EQ(model.at(r, c).bg, (want.attr >> 4 & 1 ? 4 : 0) +
                                             (want.attr >> 5 & 1 ? 2 : 0) +
                                             (want.attr >> 6 & 1 ? 1 : 0))
                << codeset << ", " << family.rules.name << ", frame " << i;
          }
        }
      }
      model.feed(renderer.end());
      EXPECT_TRUE(model.faults().empty());
      all += renderer.end();
      for (unsigned char byte : all) {
        ASSERT_TRUE(latin1 ? (byte < 0x80 || byte >= 0xA0) : byte < 0x80)
            << codeset << ", " << family.rules.name << ": byte " << int{byte};
      }
      // Nothing stays shifted into the line-drawing set after the end.
      model.feed("x");
      EXPECT_EQ(model.at(model.row(), model.column() - 1).glyph, U'x') << family.rules.name;
    }
  }
}

}  // namespace
}  // namespace vox::test
