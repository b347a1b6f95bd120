// The benchmark's floor is a floor: on small screens, a search through every sequence of the
// operations it counts finds nothing shorter that makes the terminal show the new screen, and
// finds a sequence exactly as short, so the floor is reached too.
#include "byte_floor.hpp"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>
#include <unordered_set>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/terminal_sequences.hpp"

namespace vox::test {
namespace {

using voxbench::ByteFloor;
using voxbench::FloorTerminal;

// Indexed by an attribute's three colour bits. shows compares the model's fg and bg numbers
// against the entries of this table.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Pairs the rules the AnsiModel emulates with the FloorTerminal that ByteFloor and Search both
// price against, so both sides describe the same terminal.
struct Terminal {
  const char* name;
  TerminalRules rules;
  FloorTerminal floor;
};

// Every capability the floor knows of is turned on here.
const Terminal kXtermLike{"xterm",
                          {.name = "xterm", .repeatWide = true},
                          {.backgroundErase = true,
                           .eraseChars = true,
                           .repeat = true,
                           .repeatWide = true,
                           .absoluteColumnRow = true,
                           .insertDeleteLines = true,
                           .scrollRegion = true}};
// No background erase, character erase, repeat, absolute row or column moves, or bright colours.
// Only eight colours are available, while line insert and delete and the scroll region stay.
const Terminal kVt100Like{"a VT100 with eight colours",
                          {.name = "vt100",
                           .backgroundErase = false,
                           .eraseChars = false,
                           .repeat = false,
                           .absoluteColumnRow = false,
                           .brightColors = false},
                          {.insertDeleteLines = true, .scrollRegion = true, .eightColors = true}};

// Turns a code page 437 byte into the UTF-8 text of its Unicode glyph, which is the form fed to
// the model.
std::string Utf8(std::uint8_t ch) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(ch));
  return out;
}

// A small screen: rows of text, each character a code page 437 glyph, in one attribute per row.
struct Picture {
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;  // per row; or per cell when as long as the cells
  std::vector<Cell> cells() const {
    std::vector<Cell> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::size_t i = out.size();
        // When there are as many attrs as rows, each row has one attribute; otherwise attrs is
        // read by cell position, which is out.size() before the push. For two rows of four with
        // eight attrs, cell (2,1) takes attrs[4].
        const std::uint8_t attr = attrs.size() == rows.size() ? attrs[r] : attrs[i];
        out.push_back(Cell{static_cast<std::uint8_t>(rows[r][c]), attr});
      }
    }
    return out;
  }
};

// The two pictures must have the same size. row and column give the cursor, and pen gives the
// current attribute, before the update.
struct Case {
  const char* what;
  Picture before, after;
  int row, column;  // the cursor at the start
  std::uint8_t pen;
};

// A uniform-cost search over (model, pen) states. Each step is one token from tokens, and its cost
// is the token's byte count.
class Search {
 public:
  Search(const Terminal& terminal, int columns, int rows, const std::vector<Cell>& target)
      : terminal_(terminal), columns_(columns), rows_(rows), target_(target) {
    // Collects every pen the target could need. Each background-and-blink nibble found in the
    // target is combined with each foreground found, plus 7. Each result is also added with its
    // blink bit flipped. Target attrs 0x17 and 0x47 give the pens 0x17, 0x97, 0x47 and 0xC7.
    std::set<int> fores, looks;
    for (const Cell& cell : target) {
      fores.insert(cell.attr & 15);
      looks.insert(cell.attr & 0xF0);
    }
    fores.insert(7);
    for (int look : looks) {
      for (int fore : fores) {
        pens_.insert(look | fore);
        pens_.insert((look | fore) ^ 0x80);
      }
    }
  }

  // The fewest bytes from `start` (with the pen `pen`) to the target; -1 when more than `most`.
  int shortest(const AnsiModel& start, int pen, int most) {
    struct Node {
      int cost;
      std::size_t index;
      bool operator>(const Node& other) const { return cost > other.cost; }
    };
    // Every state ever made is kept here, and the queue holds only indexes, so no AnsiModel is
    // copied while the heap is reordered.
    std::vector<std::pair<AnsiModel, int>> states = {{start, pen}};
    std::priority_queue<Node, std::vector<Node>, std::greater<>> open;
    std::unordered_set<std::string> seen;
    open.push({0, 0});
    while (!open.empty()) {
      const Node node = open.top();
      open.pop();
      // Nodes come off the queue in cost order, so once one costs more than most, nothing cheaper
      // is left anywhere.
      if (node.cost > most) return -1;
      const auto [model, state] = states[node.index];
      // The key joins the screen snapshot with the pen, so each state is expanded only once, at
      // its lowest cost, and later copies are skipped.
      if (!seen.insert(model.snapshot() + std::to_string(state)).second) continue;
      // The goal is tested when a node is popped rather than when it is pushed, so the cost
      // returned is the minimum.
      if (shows(model)) return node.cost;
      for (const auto& [bytes, newPen] : tokens(model, state)) {
        if (node.cost + static_cast<int>(bytes.size()) > most) continue;
        AnsiModel next = model;
        next.feed(bytes);
        // A sequence that the model reports as faulty is never taken as a step.
        if (!next.faults().empty()) continue;
        states.emplace_back(std::move(next), newPen);
        open.push({node.cost + static_cast<int>(bytes.size()), states.size() - 1});
      }
    }
    return -1;
  }

 private:
  static bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

  // A blank target cell (a space or 0) needs a space glyph and the right background only; its
  // foreground and blink are ignored. A foreground of 8 or more adds 8 to the mapped colour. For
  // 0x1E, the model needs bg kAnsiOf[1] and fg kAnsiOf[6] + 8 = 11.
  bool shows(const AnsiModel& model) const {
    for (int r = 1; r <= rows_; ++r) {
      for (int c = 1; c <= columns_; ++c) {
        const Cell& want = target_[static_cast<std::size_t>((r - 1) * columns_ + c - 1)];
        const AnsiModel::Cell& got = model.at(r, c);
        const bool blank = IsBlank(want.ch);
        const int fore = want.attr & 15;
        if (got.glyph != (blank ? U' ' : Cp437ToUnicode(want.ch))) return false;
        if (got.bg != kAnsiOf[(want.attr >> 4) & 7]) return false;
        if (!blank && got.fg != kAnsiOf[fore & 7] + (fore >= 8 ? 8 : 0)) return false;
        if (!blank && got.blink != ((want.attr & 0x80) != 0)) return false;
      }
    }
    return true;
  }

  // Every operation the floor counts, at its shortest, with the pen it leaves. A glyph is
  // written only where it shows right: writing one that must be written again later never
  // saves a byte.
  std::vector<std::pair<std::string, int>> tokens(const AnsiModel& model, int pen) const {
    const FloorTerminal& t = terminal_.floor;
    std::vector<std::pair<std::string, int>> out;
    auto add = [&out, pen](std::string bytes) { out.emplace_back(std::move(bytes), pen); };
    auto counted = [](int n, char final) {
      return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
    };
    // Reads the target cell under the model's cursor, so the cursor has to lie on the screen.
    const Cell& here =
        target_[static_cast<std::size_t>((model.row() - 1) * columns_ + model.column() - 1)];
    const int mask = terminal_.floor.blinkShowsOnBlanks ? 0xF0 : 0x70;
    // A glyph is offered only when the pen already draws it correctly. For a blank, only the mask
    // bits must match: with pen 0x47 and target 0x40, (0x47 ^ 0x40) & 0x70 is 0, so a space may be
    // written. A negative pen never writes.
    if (pen >= 0 && (IsBlank(here.ch) ? ((pen ^ here.attr) & mask) == 0 : pen == here.attr)) {
      add(IsBlank(here.ch) ? std::string(" ") : Utf8(here.ch));
    }
    // Each other pen can be reached in two ways: the shortest change from the current pen, or a
    // change from the default rendition with ";" inserted right after the two bytes ESC [.
    for (int attr : pens_) {
      if (attr == pen) continue;
      const std::string shortest =
          RenditionChange(pen, static_cast<std::uint8_t>(attr), t.eightColors);
      out.emplace_back(shortest, attr);
      // The reset written as an empty first parameter.
      std::string reset =
          RenditionChange(kDefaultRendition, static_cast<std::uint8_t>(attr), t.eightColors);
      reset.insert(2, ";");
      out.emplace_back(reset, attr);
    }
    // Carriage return, line feed, backspace and ESC M move the cursor without any count.
    add("\r");
    add("\n");
    add("\b");
    add("\x1bM");
    // Relative moves with counts up to the larger side of the screen. counted drops the number
    // when it is 1, so a one-step move is ESC [ A.
    for (int n = 1; n <= std::max(columns_, rows_); ++n) {
      for (char final : {'A', 'B', 'C', 'D'}) add(counted(n, final));
    }
    for (int r = 1; r <= rows_; ++r) {
      for (int c = 1; c <= columns_; ++c) {
        // Absolute moves to every cell, leaving out parameters that equal 1. (1,1) gives ESC [ H,
        // (1,3) gives ESC [ ;3H and (2,1) gives ESC [ 2H.
        std::string cup = "\x1b[";
        if (r != 1) cup += std::to_string(r);
        if (c != 1) cup += ";" + std::to_string(c);
        add(cup + "H");
      }
      if (t.absoluteColumnRow) add(counted(r, 'd'));
    }
    for (int c = 1; c <= columns_ && t.absoluteColumnRow; ++c) add(counted(c, 'G'));
    // The erases, and the character erase inside them, are offered only when erased cells take the
    // current background.
    if (t.backgroundErase) {
      add("\x1b[K");
      add("\x1b[2J");
      for (int n = 1; n <= columns_ && t.eraseChars; ++n) add(counted(n, 'X'));
    }
    for (int n = 1; n <= columns_ && t.repeat; ++n) add(counted(n, 'b'));
    for (int n = 1; n <= rows_ && t.insertDeleteLines; ++n) {
      add(counted(n, 'L'));
      add(counted(n, 'M'));
    }
    // Offers the reset with no parameters and every region whose top lies above its bottom. A top
    // of 1 is left empty, as in ESC [ ;3r.
    if (t.scrollRegion) {
      add("\x1b[r");
      for (int top = 1; top <= rows_; ++top) {
        for (int bottom = top + 1; bottom <= rows_; ++bottom) {
          add("\x1b[" + (top == 1 ? std::string() : std::to_string(top)) + ";" +
              std::to_string(bottom) + "r");
        }
      }
    }
    return out;
  }

  const Terminal& terminal_;
  int columns_, rows_;
  std::vector<Cell> target_;
  std::set<int> pens_;
};

// The terminal showing `picture`, with autowrap off, the cursor and the pen as given.
AnsiModel Showing(const Terminal& terminal, const Picture& picture, int row, int column,
                  std::uint8_t pen) {
  // Both sizes come from the picture itself, taking the width from its first row.
  const int columns = static_cast<int>(picture.rows[0].size());
  const int rows = static_cast<int>(picture.rows.size());
  AnsiModel model(columns, rows, terminal.rules);
  // Autowrap is turned off so that writing the last column leaves the cursor on that row.
  model.feed("\x1b[?7l");
  const std::vector<Cell> cells = picture.cells();
  for (int r = 1; r <= rows; ++r) {
    model.feed("\x1b[" + std::to_string(r) + ";1H");
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = cells[static_cast<std::size_t>((r - 1) * columns + c - 1)];
      // Each cell's rendition is set starting from the unknown state, so its colours are right
      // whatever was written before it.
      model.feed(RenditionChange(kUnknownRendition, cell.attr, terminal.floor.eightColors));
      model.feed(Utf8(cell.ch));
    }
  }
  // The pen and the cursor are set last, so the search starts from exactly the state the case
  // gives.
  model.feed(RenditionChange(kUnknownRendition, pen, terminal.floor.eightColors));
  model.feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  return model;
}

// Each case pairs two pictures with a starting cursor and pen. Some give one attribute per cell,
// as many as rows times columns, so that colours can change inside a row.
const Case kCases[] = {
    {"one glyph changes",
     {{"....", "...."}, {0x17, 0x17}},
     {{"..x.", "...."}, {0x17, 0x17}},
     2,
     4,
     0x17},
    {"a glyph in new colours",
     {{"....", "...."}, {0x17, 0x17}},
     {{"..x.", "...."}, {0x17, 0x17, 0x1E, 0x17, 0x17, 0x17, 0x17, 0x17}},
     1,
     1,
     0x17},
    {"blanks in a new background",
     {{"abcde"}, {0x17}},
     {{"a   e"}, {0x17, 0x47, 0x47, 0x47, 0x17}},
     1,
     1,
     0x17},
    {"a run of one glyph",
     {{".....", "....."}, {0x17, 0x17}},
     {{".....", "====="}, {0x17, 0x17}},
     1,
     5,
     0x17},
    {"a run of shades",
     {{"....", "...."}, {0x17, 0x17}},
     {{"\xB0\xB0\xB0\xB0", "...."}, {0x17, 0x17}},
     2,
     1,
     0x17},
    {"rows moved up",
     {{"abc", "def", "ghi"}, {0x17, 0x17, 0x17}},
     {{"def", "ghi", "   "}, {0x17, 0x17, 0x17}},
     3,
     3,
     0x17},
    {"rows moved down",
     {{"abc", "def", "ghi"}, {0x17, 0x17, 0x17}},
     {{"   ", "abc", "def"}, {0x17, 0x17, 0x17}},
     1,
     1,
     0x17},
    {"a bright glyph",
     {{"...", "..."}, {0x17, 0x17}},
     {{".x.", "..."}, {0x17, 0x1F, 0x17, 0x17, 0x17, 0x17}},
     2,
     3,
     0x17},
    {"a glyph in another pen before blanks in the pen",
     {{"abcd"}, {0x17}},
     {{"aB  "}, {0x17, 0x1E, 0x47, 0x47}},
     1,
     2,
     0x47},
    {"a glyph in another pen inside blanks in the pen",
     {{"abcde"}, {0x17}},
     {{"a B e"}, {0x17, 0x47, 0x1E, 0x47, 0x17}},
     1,
     2,
     0x47},
    {"changes on two rows",
     {{"....", "...."}, {0x17, 0x17}},
     {{"x...", "..yy"}, {0x17, 0x17}},
     1,
     4,
     0x17},
};

// For each terminal and case, ByteFloor prices the step from a fully known screen. The search is
// then capped at that price plus one and must find exactly that price. A smaller result would mean
// a shorter sequence exists; a larger one, or -1, would mean the floor cannot be reached.
TEST(ByteFloor, NoSequenceOfTheOperationsItCountsIsShorterAndOneIsAsShort) {
  for (const Terminal* terminal : {&kXtermLike, &kVt100Like}) {
    for (const Case& k : kCases) {
      const int columns = static_cast<int>(k.before.rows[0].size());
      const int rows = static_cast<int>(k.before.rows.size());
      const ByteFloor floor(terminal->floor, columns, rows);
      ByteFloor::Glass glass = floor.unknown();
      glass.cells = k.before.cells();
      // Marking every cell known makes ByteFloor start from the same screen that Showing feeds to
      // the model.
      glass.known.assign(glass.cells.size(), true);
      glass.row = k.row;
      glass.column = k.column;
      glass.pen = k.pen;
      const int bytes = static_cast<int>(floor.step(glass, k.after.cells()));
      Search search(*terminal, columns, rows, k.after.cells());
      const int found =
          search.shortest(Showing(*terminal, k.before, k.row, k.column, k.pen), k.pen, bytes + 1);
      EXPECT_EQ(found, bytes) << terminal->name << ": " << k.what;
    }
  }
}

}  // namespace
}  // namespace vox::test
