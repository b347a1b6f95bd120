// The pictures of the README (doc/screens) against what the program draws today: each key
// script there is run again and every screen it marks is compared, cell by cell, glyph and
// attribute, with the cells recorded beside its picture; the picture's own text must read
// the same. Fonts and the SVG's markup may change without failing this.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "console/pictures/screen_text.hpp"
#include "console/screen/cp437.hpp"
#include "svg_text.hpp"
#include "tools/shot/shot_run.hpp"

namespace vox::test {
namespace {

namespace fs = std::filesystem;

const char* kRedraw = "if the change is meant, run ./scripts/pictures.sh and look at the pictures";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += cp;
    i += length;
  }
  return out;
}

// A recorded cell: the glyph as shown and the attribute byte.
struct RecordedCell {
  char32_t glyph;
  int attr;
};

// The cells of a NAME.txt: 25 lines of glyphs, then 25 lines of attributes in hexadecimal.
std::vector<RecordedCell> ReadCells(const fs::path& path, std::string& fault) {
  const std::vector<std::string> lines = Lines(ReadAll(path));
  if (lines.size() != 2 * kScreenRows) {
    fault = "has " + std::to_string(lines.size()) + " lines, not 50";
    return {};
  }
  std::vector<RecordedCell> cells;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::u32string glyphs = Decode(lines[row]);
    const std::string& attrs = lines[kScreenRows + row];
    if (glyphs.size() != kScreenColumns || attrs.size() != 2 * kScreenColumns) {
      fault = "row " + std::to_string(row + 1) + " is not 80 cells";
      return {};
    }
    for (int column = 0; column < kScreenColumns; ++column) {
      cells.push_back({glyphs[column], std::stoi(attrs.substr(2 * column, 2), nullptr, 16)});
    }
  }
  return cells;
}

void ExpectSameCells(const Screen& screen, const fs::path& txt) {
  std::string fault;
  const std::vector<RecordedCell> cells = ReadCells(txt, fault);
  ASSERT_TRUE(fault.empty()) << txt << " " << fault << "; " << kRedraw;
  int differences = 0;
  std::string report;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const RecordedCell& recorded = cells[(row - 1) * kScreenColumns + column - 1];
      const Cell& drawn = screen.at(row, column);
      if (recorded.glyph == Cp437ToUnicode(drawn.ch) && recorded.attr == drawn.attr) continue;
      if (++differences <= 5) {
        std::string was, is;
        AppendUtf8(was, recorded.glyph);
        AppendUtf8(is, Cp437ToUnicode(drawn.ch));
        char line[160];
        std::snprintf(line, sizeof line,
                      "  row %d, column %d: recorded '%s' %02X, drawn '%s' %02X\n", row, column,
                      was.c_str(), recorded.attr, is.c_str(), drawn.attr);
        report += line;
      }
    }
  }
  EXPECT_EQ(differences, 0) << txt << " is not what the program draws:\n" << report << kRedraw;
}

TEST(Pictures, EveryPictureIsWhatTheProgramDraws) {
  const fs::path folder = VOXPREP_PICTURES_DIR;
  std::set<std::string> marked;
  int scripts = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".keys") continue;
    ++scripts;
    SCOPED_TRACE(entry.path().filename().string());
    StandInDrive drive;
    const ShotRun run = RunKeyScript(ParseKeyScript(ReadAll(entry.path())), drive.settings());
    EXPECT_TRUE(run.ended && run.keysLeft == 0) << "the script does not fit the run";
    for (const Shot& shot : run.shots) {
      marked.insert(shot.name);
      ExpectSameCells(shot.screen, folder / (shot.name + ".txt"));
      const std::vector<std::string> rows = SvgTextRows(ReadAll(folder / (shot.name + ".svg")));
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(kScreenRows)) << shot.name << ".svg";
      for (int row = 1; row <= kScreenRows; ++row) {
        EXPECT_EQ(rows[row - 1], RowGlyphs(shot.screen, row))
            << shot.name << ".svg, row " << row << "; " << kRedraw;
      }
    }
  }
  EXPECT_GT(scripts, 0) << "no key script in " << folder;
  // No picture is left over from a mark that is gone.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".svg" && path.extension() != ".txt") continue;
    EXPECT_TRUE(marked.count(path.stem().string())) << path << " belongs to no mark of a script";
  }
}

}  // namespace
}  // namespace vox::test
