// What the renderer may send to a terminal: from its compiled terminfo entry, else from its
// name; and the shortest sequences for a cursor move and a change of colours.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/terminal_features.hpp"
#include "console/terminal/tty/terminal_sequences.hpp"
#include "console/terminal/tty/terminfo.hpp"
#include "dos_machine.hpp"

namespace vox::test {
namespace {

// A compiled entry: the header, the names, `booleans`, `numbers` (16 or 32 bits each) and the
// string offsets; a string is present where its offset is 0 or more.
std::string Entry(bool wideNumbers, const std::vector<bool>& booleans,
                  const std::vector<int>& numbers, const std::vector<bool>& strings) {
  // Builds the file in memory: a header of six 16-bit little-endian words, then the sections in
  // order, each number and offset written low byte first.
  std::string bytes;
  auto put16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "test|a test terminal";
  // The first header word is what tells the parser the width of every number, as `wideNumbers`
  // decides; the next four words are the section sizes.
  put16(wideNumbers ? 01036 : 0432);
  put16(static_cast<int>(names.size() + 1));
  put16(static_cast<int>(booleans.size()));
  put16(static_cast<int>(numbers.size()));
  put16(static_cast<int>(strings.size()));
  // The string table is a single byte, the '\0' added at the end, so every present string has
  // offset 0 and is empty.
  put16(1);
  bytes += names + '\0';
  for (bool b : booleans) bytes += static_cast<char>(b ? 1 : 0);
  // The numbers must start on an even byte; for example, the 12-byte header, the 21-byte names and
  // 29 booleans make 62 bytes, and no pad is needed.
  if (bytes.size() % 2) bytes += '\0';
  for (int n : numbers) {
    put16(n);
    // A wide number gets a high half of all ones when it is negative, so -1 (absent) stays -1 at
    // 32 bits.
    if (wideNumbers) put16(n < 0 ? -1 : 0);
  }
  for (bool s : strings) put16(s ? 0 : -1);
  bytes += '\0';
  return bytes;
}

// A compiled entry with string capabilities of the given texts, by their index.
std::string EntryWithStrings(const std::map<int, std::string>& texts) {
  std::string bytes;
  auto put16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "test|a test terminal";
  // There is one slot for each index up to the highest given, so {3, 10} makes 11 slots, and an
  // empty map makes none.
  const int strings = texts.empty() ? 0 : texts.rbegin()->first + 1;
  std::string table;
  // Indices not given keep offset -1 and so count as absent.
  std::vector<int> offsets(static_cast<std::size_t>(strings), -1);
  for (const auto& [index, text] : texts) {
    // Each text's offset is where it starts in the table; for {3: "ab", 10: "c"} that is 0 for
    // index 3 and 3 for index 10, after "ab\0".
    offsets[static_cast<std::size_t>(index)] = static_cast<int>(table.size());
    table += text + '\0';
  }
  // Only the narrow form, with empty boolean and number sections, so the string offsets follow the
  // names at once.
  put16(0432);
  put16(static_cast<int>(names.size() + 1));
  put16(0);
  put16(0);
  put16(strings);
  put16(static_cast<int>(table.size()));
  bytes += names + '\0';
  if (bytes.size() % 2) bytes += '\0';
  for (int offset : offsets) put16(offset);
  // The table follows the offsets directly, with no terminator of its own beyond each text's '\0'.
  return bytes + table;
}

TEST(Terminfo, StringsComeWithTheirTextsWithoutPadding) {
  // The `$<2>` and `$<4/>` padding in the line-drawing texts must not appear in the parsed
  // strings.
  const auto facts = ParseTerminfo(EntryWithStrings({{3, "\x1b[%i%p1%d;%p2%dr"},
                                                     {10, "\x1b[%i%p1%d;%p2%dH"},
                                                     {25, "\x1b(0$<2>"},
                                                     {38, "\x1b(B$<4/>"},
                                                     {53, "\x1b[L"},
                                                     {106, "\x1b[%p1%dM"},
                                                     {146, "``aaffggjjkkllmmqqxx"},
                                                     {155, "\x1b)0"}}));
  ASSERT_TRUE(facts.has_value());
  EXPECT_TRUE(facts->scrollRegion);
  EXPECT_TRUE(facts->cursorAddress);
  EXPECT_TRUE(facts->insertLines);
  EXPECT_TRUE(facts->deleteLines);
  EXPECT_EQ(facts->lineDrawingOn, "\x1b(0");
  EXPECT_EQ(facts->lineDrawingOff, "\x1b(B");
  EXPECT_EQ(facts->lineDrawingPairs, "``aaffggjjkkllmmqqxx");
  EXPECT_EQ(facts->lineDrawingEnable, "\x1b)0");
  // An entry that lists only a string that none of these facts reads from must report all of them
  // absent.
  const auto bare = ParseTerminfo(EntryWithStrings({{5, "\x1b[H\x1b[2J"}}));
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->cursorAddress || bare->scrollRegion || bare->insertLines);
  EXPECT_EQ(bare->lineDrawingOn, "");
}

TEST(Terminfo, WhatIsNotARegularFileOfAnEntrysSizeIsPassedOverAtOnce) {
  // `odd` holds files of the right names that are unusable, and `good` holds a valid entry for
  // each; `odd` comes first in the search.
  ScratchFolder odd, good;
  std::vector<bool> booleans(29, false);
  booleans[28] = true;
  const std::string entry = Entry(false, booleans, {}, {});
  std::filesystem::create_directories(odd / "x");
  ASSERT_EQ(mkfifo((odd / "x/xfifo").string().c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", odd / "x/xzero");
  std::filesystem::create_directories(odd / "x/xfolder");
  // A valid entry followed by 1 MiB of zeros: the start parses, so only a size limit can turn it
  // away.
  odd.write("x/xhuge", entry + std::string(1 << 20, '\0'));
  for (const char* name : {"xfifo", "xzero", "xfolder", "xhuge"}) {
    good.write(std::string("x/") + name, entry);
  }
  // In a child of its own: a read that waits on the FIFO or the endless device would hold
  // the tests for ever, so the alarm ends it, and that is the failure.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    const std::vector<std::string> folders = {odd.path().string(), good.path().string()};
    int wrong = 0;
    for (const char* name : {"xfifo", "xzero", "xfolder", "xhuge"}) {
      // `wrong` is the position of the current name, 1 to 4, so the exit code tells which name
      // went wrong.
      ++wrong;
      const auto found = ReadTerminfo(name, folders);
      if (!found || !found->backgroundErase) _exit(wrong);
      // Searched alone, the odd folder must give nothing; that result is exit code 10 plus the
      // position.
      if (ReadTerminfo(name, {odd.path().string()})) _exit(10 + wrong);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A signal here can only be the alarm, which means a read blocked.
  ASSERT_FALSE(WIFSIGNALED(status)) << "the read waited (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1-4: the good entry behind the odd file was not found; 11-14: the odd file was read";
}

TEST(Terminfo, TheFactsComeFromTheirPlacesInBothForms) {
  // The sections are just long enough to reach the places used: index 28 of the booleans, 13 of
  // the numbers and 121 of the strings.
  std::vector<bool> booleans(29, false);
  booleans[28] = true;  // bce
  std::vector<int> numbers(14, -1);
  numbers[13] = 256;  // colors
  std::vector<bool> strings(128, false);
  strings[37] = strings[121] = true;  // ech, rep
  for (bool wide : {false, true}) {
    const auto facts = ParseTerminfo(Entry(wide, booleans, numbers, strings));
    ASSERT_TRUE(facts.has_value()) << wide;
    EXPECT_TRUE(facts->backgroundErase);
    EXPECT_EQ(facts->colors, 256);
    EXPECT_TRUE(facts->eraseChars);
    EXPECT_TRUE(facts->repeatChar);
    // Only two strings are present, so the address capabilities at other indices must read as
    // absent, not as present.
    EXPECT_FALSE(facts->columnAddress);
    EXPECT_FALSE(facts->rowAddress);
  }
  // A short entry lacks what lies beyond its sections.
  const auto shortEntry = ParseTerminfo(Entry(false, {true, true}, {80}, {true}));
  ASSERT_TRUE(shortEntry.has_value());
  EXPECT_FALSE(shortEntry->backgroundErase);
  EXPECT_EQ(shortEntry->colors, -1);
  EXPECT_FALSE(shortEntry->repeatChar);
  EXPECT_EQ(ParseTerminfo("not an entry"), std::nullopt);
  // Cut to 40 bytes, the entry ends inside the 29 booleans (header and names take 33), so the
  // parse must fail instead of reading past the end.
  EXPECT_EQ(ParseTerminfo(Entry(false, booleans, numbers, strings).substr(0, 40)), std::nullopt);
}

TEST(Terminfo, EntriesAreFoundByLetterOrItsCodeAndNamesStayInsideTheFolders) {
  ScratchFolder folder;
  std::vector<bool> booleans(29, false);
  booleans[28] = true;
  // One entry sits under a subfolder named by the first letter and the other under the hexadecimal
  // code of that letter, 0x71 for 'q'.
  folder.write("q/quux", Entry(false, booleans, {}, {}));
  folder.write("71/qaax", Entry(false, {}, {}, {}));
  // The first folder does not exist, so the search must move on to the next instead of stopping.
  const std::vector<std::string> folders = {(folder / "none").string(), folder.path().string()};
  ASSERT_TRUE(ReadTerminfo("quux", folders).has_value());
  EXPECT_TRUE(ReadTerminfo("quux", folders)->backgroundErase);
  ASSERT_TRUE(ReadTerminfo("qaax", folders).has_value());
  EXPECT_FALSE(ReadTerminfo("qaax", folders)->backgroundErase);
  EXPECT_EQ(ReadTerminfo("absent", folders), std::nullopt);
  // A name with path parts is refused even where it would lead to a real entry.
  EXPECT_EQ(ReadTerminfo("q/../q/quux", folders), std::nullopt);
  EXPECT_EQ(ReadTerminfo("..", folders), std::nullopt);
  EXPECT_EQ(ReadTerminfo("", folders), std::nullopt);
}

TEST(TerminalFeatures, ByNameWithoutAnEntryAndByTheEntryWithOne) {
  struct Case {
    const char* term;
    bool eightColors, backgroundErase, repeatListed, absolute, blinkOnBlanks;
  };
  const Case byName[] = {
      {"xterm-256color", false, true, true, true, false},
      {"xterm", false, true, true, true, false},
      {"linux", true, true, false, true, true},
      {"tmux-256color", false, false, false, true, false},
      {"screen.xterm-256color", false, false, false, true, false},
      {"vt220", true, false, false, false, false},
      {"dumb", true, false, false, false, false},
      {"wezterm", false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  for (const Case& k : byName) {
    // The name alone decides here; the empty TERM gets nothing.
    const TerminalFeatures f = KnownFeatures(k.term);
    EXPECT_EQ(f.eightColors, k.eightColors) << k.term;
    EXPECT_EQ(f.backgroundErase, k.backgroundErase) << k.term;
    EXPECT_EQ(f.repeatListed, k.repeatListed) << k.term;
    EXPECT_EQ(f.absoluteColumnRow, k.absolute) << k.term;
    EXPECT_EQ(f.blinkShowsOnBlanks, k.blinkOnBlanks) << k.term;
  }
  // An entry speaks for what the name alone would guess, except colours and the console's
  // blink, which go by the name.
  const TerminfoFacts plain{};
  // An entry without `bce` or `rep` overrides what the name xterm-256color would give.
  const TerminalFeatures xtermWithout = FeaturesFor("xterm-256color", plain);
  EXPECT_FALSE(xtermWithout.backgroundErase);
  EXPECT_FALSE(xtermWithout.repeatListed);
  TerminfoFacts rich;
  rich.backgroundErase = rich.eraseChars = rich.repeatChar = true;
  rich.columnAddress = rich.rowAddress = true;
  rich.colors = 8;
  const TerminalFeatures linux = FeaturesFor("linux", rich);
  EXPECT_TRUE(linux.eightColors && linux.backgroundErase && linux.eraseChars &&
              linux.repeatListed && linux.absoluteColumnRow && linux.blinkShowsOnBlanks);
  rich.rowAddress = false;
  // An absolute column-and-row move needs both address capabilities; without the row one, it is
  // off even with the rest set.
  EXPECT_FALSE(FeaturesFor("wezterm", rich).absoluteColumnRow);
}

TEST(TerminalFeatures, EightColoursWhereTheEntryOrTheNameSaysSo) {
  struct Case {
    const char* term;
    int colors;  // in the entry; 0: no entry
    bool eight;
  };
  const Case cases[] = {
      {"screen", 8, true},
      {"xterm", 8, true},
      {"vt220", -1, true},
      {"xterm-256color", 256, false},
      {"rxvt-16color", 16, false},
      {"screen", 0, true},
      {"screen-256color", 0, false},
      {"tmux", 0, true},
      {"tmux-256color", 0, false},
      {"xterm-256color", 0, false},
      {"linux", 0, true},
      {"wezterm", 0, false},
  };
  for (const Case& k : cases) {
    std::optional<TerminfoFacts> entry;
    // A `colors` of 0 stands for no entry at all, so the name decides.
    if (k.colors != 0) {
      entry = TerminfoFacts{};
      entry->colors = k.colors;
    }
    EXPECT_EQ(FeaturesFor(k.term, entry).eightColors, k.eight) << k.term << " " << k.colors;
  }
  // Eight colours never get the bright codes; the bright foregrounds come out bold.
  for (int from = kDefaultRendition; from < 256; ++from) {
    for (int to = 0; to < 256; ++to) {
      const std::string sgr = RenditionChange(from, static_cast<std::uint8_t>(to), true);
      std::vector<int> codes;
      // Splits the SGR after "\x1b[" at each ';' or 'm'; an empty field counts as 0, so
      // "\x1b[0;97;44m" gives 0, 97 and 44.
      for (std::size_t at = 2; at < sgr.size();) {
        const std::size_t end = sgr.find_first_of(";m", at);
        codes.push_back(end > at ? std::stoi(sgr.substr(at, end - at)) : 0);
        at = end + 1;
      }
      // 90 to 107 are the SGR codes for bright foregrounds and backgrounds.
      for (int code : codes) ASSERT_FALSE(code >= 90 && code <= 107) << from << " -> " << to;
    }
  }
  AnsiModel screen(80, 25, TerminalRules{.brightColors = false});
  // 0x1E has foreground nibble E and background 1; without bright codes the model must show the
  // foreground as 3 + 8 from bold.
  screen.feed(RenditionChange(kUnknownRendition, 0x1E, true) + "x");
  EXPECT_TRUE(screen.faults().empty());
  EXPECT_EQ(screen.at(1, 1).fg, 3 + 8);  // yellow: bold brown
}

TEST(TerminalFeatures, TerminalsThatCannotPlaceTheCursorAreRefused) {
  TerminfoFacts addressable, blind;
  addressable.cursorAddress = true;
  struct Case {
    const char* term;
    std::optional<TerminfoFacts> entry;
    bool refused;
  };
  // "dumb" is refused even with an address capability, while an unknown name without an entry is
  // let through.
  const Case cases[] = {
      {"dumb", std::nullopt, true},     {"dumb", addressable, true},
      {"glass-tty", blind, true},       {"xterm-256color", addressable, false},
      {"wezterm", std::nullopt, false},  // no entry on this host: xterm-compatible
      {"", std::nullopt, false},
  };
  for (const Case& k : cases) {
    const auto refusal = RefusalFor(k.term, k.entry);
    EXPECT_EQ(refusal.has_value(), k.refused) << k.term;
    if (refusal) {
      // The message must name the TERM in use, say what to set, and end with a newline.
      EXPECT_NE(refusal->find(std::string("TERM=") + k.term), std::string::npos) << *refusal;
      EXPECT_NE(refusal->find("Set TERM"), std::string::npos) << *refusal;
      EXPECT_EQ(refusal->back(), '\n');
    }
  }
  // This host's own entry for dumb, where it has one, says the same.
  if (const auto dumb = ReadTerminfo("dumb", TerminfoFolders())) {
    EXPECT_FALSE(dumb->cursorAddress);
    // Only the entry decides here, since "dumb-alias" is not a name the code knows.
    EXPECT_TRUE(RefusalFor("dumb-alias", dumb).has_value());
  }
}

TEST(TerminalSequences, TheShortestCursorMotion) {
  struct Case {
    int fromRow, fromColumn, row, column;
    bool absolute;
    const char* bytes;
  };
  // Rows and columns count from 1, and 0 means the position is unknown; `absolute` lets the column
  // or row alone be set.
  const Case cases[] = {
      {0, 0, 1, 1, true, "\x1b[H"},       // unknown: absolute
      {0, 0, 7, 1, true, "\x1b[7H"},      //
      {0, 0, 7, 33, true, "\x1b[7;33H"},  //
      {5, 10, 5, 10, true, ""},           // there already
      {5, 10, 5, 9, true, "\b"},          // back one
      {5, 10, 5, 7, true, "\b\b\b"},      //
      {5, 10, 5, 1, true, "\r"},          //
      {5, 10, 5, 11, true, "\x1b[C"},     //
      {5, 10, 5, 40, true, "\x1b[30C"},   //
      {5, 70, 5, 2, false, "\r\x1b[C"},   // from the start of the line
      {5, 75, 5, 5, true, "\x1b[5G"},     // to a column
      {5, 75, 5, 5, false, "\x1b[70D"},   //
      {5, 10, 6, 1, true, "\n\r"},        // the next line
      {5, 10, 7, 10, true, "\n\n"},       //
      {5, 10, 4, 10, true, "\x1bM"},      // reverse index
      {5, 10, 20, 10, true, "\x1b[15B"},  //
      {5, 10, 20, 11, true, "\x1b[20;11H"},
      {24, 80, 25, 1, true, "\n\r"},  // a line feed from row 24 does not scroll
      {5, 4, 5, 1, true, "\r"},       // to the first column: CR, not three BS
      {5, 0, 5, 1, true, "\r"},       // the column unknown, the row known
      {5, 0, 5, 30, true, "\x1b[30G"},
      {5, 0, 6, 3, false, "\x1b[6;3H"},
  };
  for (const Case& k : cases) {
    // Each case expects the shortest choice among absolute, relative, CR, BS, LF and reverse-index
    // forms.
    EXPECT_EQ(CursorMotion(k.fromRow, k.fromColumn, k.row, k.column, k.absolute), k.bytes)
        << k.fromRow << "," << k.fromColumn << " -> " << k.row << "," << k.column;
  }
}

TEST(TerminalSequences, MotionCostCountsWhatCursorMotionWrites) {
  for (bool absolute : {false, true}) {
    for (int fromRow : {0, 1, 2, 4, 5, 9, 10, 11, 24, 25}) {
      // The starting column steps by 1 up to 12 and then by 7 (12, 19, 26 ... 75), covering 0 for
      // unknown and both short and long moves.
      for (int fromColumn = 0; fromColumn <= 80; fromColumn += fromColumn < 12 ? 1 : 7) {
        for (int row = 1; row <= 25; ++row) {
          for (int column = 1; column <= 80; ++column) {
            // The cost must match the written length exactly, so the renderer can compare motions
            // without building them.
            ASSERT_EQ(
                MotionCost(fromRow, fromColumn, row, column, absolute),
                static_cast<int>(CursorMotion(fromRow, fromColumn, row, column, absolute).size()))
                << fromRow << "," << fromColumn << " -> " << row << "," << column;
          }
        }
      }
    }
  }
}

TEST(TerminalSequences, TheShortestChangeOfColours) {
  struct Case {
    int from;
    int to;
    bool eightColors;
    const char* bytes;
  };
  // kUnknownRendition forces a leading reset, and kDefaultRendition assumes one has already been
  // done.
  const Case cases[] = {
      {kUnknownRendition, 0x1F, false, "\x1b[0;97;44m"},  // white on blue after a reset
      {kDefaultRendition, 0x1F, false, "\x1b[97;44m"},    // already reset
      {0x1F, 0x1F, false, ""},                            //
      {0x1F, 0x4F, false, "\x1b[41m"},                    // the background alone
      {0x1F, 0x9F, false, "\x1b[5m"},                     // blink on
      {0x9E, 0x1F, false, "\x1b[97;25m"},                 //
      {0x1F, 0x17, true, "\x1b[22m"},                     // white to grey: bold off
      {0x17, 0x1E, true, "\x1b[1;33m"},                   //
      {0xCE, 0x07, true, "\x1b[0;37;40m"},                // a reset is shorter
  };
  for (const Case& k : cases) {
    EXPECT_EQ(RenditionChange(k.from, static_cast<std::uint8_t>(k.to), k.eightColors), k.bytes)
        << k.from << " -> " << k.to;
  }
}

}  // namespace
}  // namespace vox::test
