/*
 * Tests ColorTable's presets and the TINTS.DAT text that WriteColorFile writes through a
 * DosMachine's channels. Each entry becomes one line made of a space, the number, a space and CR
 * LF, so a line takes four bytes plus its digits. The default table has 39 entries, 13 of them
 * with two digits, giving 156 + 52 = 208 bytes. The MonoChrome presets replace entries 1 to 25
 * with one-digit values; nine two-digit values disappear, so the file shrinks to 199 bytes.
 */
#include "colors/color_table.hpp"

#include <gtest/gtest.h>

#include "dos_machine.hpp"

namespace vox::test {
namespace {

// Builds the expected file text from a list of values, in the same line format.
std::string NumberLines(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) bytes += " " + std::to_string(v) + " \r\n";
  return bytes;
}

TEST(ColorTable, TheDefaultSettingIsWrittenAs39LinesOf208Bytes) {
  DosMachine m;
  ColorTable table;
  ApplyPreset(table, kDefaultSetting);
  WriteColorFile(table, m.channels);
  const std::string bytes = m.c.read("TINTS.DAT");
  EXPECT_EQ(bytes.size(), 208u);
  EXPECT_EQ(bytes,
            NumberLines({9,  0, 11, 0, 10, 0, 14, 4,  0, 7,  11, 0,  4, 0,  10, 1, 15, 1, 14, 0,
                         11, 1, 15, 0, 8,  9, 0,  13, 0, 10, 0,  14, 1, 15, 0,  0, 5,  0, 2}));
  // Pins the exact bytes of the first line, which holds the value 9.
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x20\x39\x20\x0D\x0A"));
  // After writing, channel 4 must be left closed.
  EXPECT_FALSE(m.channels.isOpen(4));
}

TEST(ColorTable, MonoChromePresetsSetEntries1To25Only) {
  struct Case {
    int preset;
    std::vector<int> first25;
  };
  const Case cases[] = {
      {kMonoChromeI, {0, 0, 0, 7, 0, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7}},
      {kMonoChromeII, {0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 7, 1, 0, 0, 0, 0, 0, 1, 1, 1}},
  };
  // Entry 28 is edited before the preset is applied, to show that entries outside 1 to 25 keep
  // their values, whether edited (28) or default (26 and 39).
  for (const Case& c : cases) {
    ColorTable table;
    ApplyPreset(table, kDefaultSetting);
    table(28) = 3;  // an edited Alt. Menus Text foreground
    ApplyPreset(table, c.preset);
    for (int e = 1; e <= 25; ++e) EXPECT_EQ(table(e), c.first25[e - 1]) << "entry " << e;
    EXPECT_EQ(table(28), 3);
    EXPECT_EQ(table(26), 9);
    EXPECT_EQ(table(39), 2);
  }
}

TEST(ColorTable, AfterAMonoChromePresetTheFileIs199Bytes) {
  for (int preset : {kMonoChromeI, kMonoChromeII}) {
    DosMachine m;
    ColorTable table;
    ApplyPreset(table, kDefaultSetting);
    ApplyPreset(table, preset);
    WriteColorFile(table, m.channels);
    EXPECT_EQ(m.c.read("TINTS.DAT").size(), 199u) << "preset " << preset;
  }
}

// Unlike the MonoChrome presets, the default rewrites every entry, including 30, which was edited
// here.
TEST(ColorTable, TheDefaultSettingRestoresEveryEntry) {
  ColorTable fresh, table;
  ApplyPreset(fresh, kDefaultSetting);
  ApplyPreset(table, kMonoChromeII);
  table(30) = 1;
  ApplyPreset(table, kDefaultSetting);
  for (int e = 1; e <= ColorTable::kCount; ++e) EXPECT_EQ(table(e), fresh(e)) << "entry " << e;
}

// A 5000-byte file that already exists must end up as exactly 208 bytes, so no tail of the old
// content may remain.
TEST(ColorTable, AnExistingFileIsReplacedWhole) {
  DosMachine m;
  m.c.write("tints.dat", std::string(5000, 'x'));
  ColorTable table;
  ApplyPreset(table, kDefaultSetting);
  m.channels.OpenTextFile("OTHER.TXT", 4, OpenMode::kOutput);  // an open channel 4 is closed first
  WriteColorFile(table, m.channels);
  EXPECT_EQ(m.c.read("tints.dat").size(), 208u);
}

}  // namespace
}  // namespace vox::test
