/*
 * Fills a ColorTable from fixed preset arrays and writes it out as TINTS.DAT. The Default Setting
 * copies all 39 values; the MonoChrome presets copy only the first 25. Any other preset number
 * leaves the table as it is.
 */
#include "colors/color_table.hpp"

namespace vox {
namespace {

constexpr int kFileChannel = 4;
// The entries the MonoChrome presets set; the Alt. Menus and Main Menu Secondary colours after
// them keep what they had.
constexpr int kMonoChromeEntries = 25;

// Index i holds entry i + 1.
constexpr std::array<int, ColorTable::kCount> kDefaultValues = {
    9,  0, 11, 0, 10, 0, 14, 4,  0, 7,  11, 0,  4, 0,  10, 1, 15, 1, 14, 0,
    11, 1, 15, 0, 8,  9, 0,  13, 0, 10, 0,  14, 1, 15, 0,  0, 5,  0, 2};
constexpr std::array<int, kMonoChromeEntries> kMonoChromeOneValues = {
    0, 0, 0, 7, 0, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 7, 7};
constexpr std::array<int, kMonoChromeEntries> kMonoChromeTwoValues = {
    0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 7, 1, 0, 0, 0, 0, 0, 1, 1, 1};

}  // namespace

void ApplyPreset(ColorTable& table, int preset) {
  switch (preset) {
    case kDefaultSetting:
      for (int i = 0; i < ColorTable::kCount; ++i) table(i + 1) = kDefaultValues[i];
      break;
    case kMonoChromeI:
      for (int i = 0; i < kMonoChromeEntries; ++i) table(i + 1) = kMonoChromeOneValues[i];
      break;
    case kMonoChromeII:
      for (int i = 0; i < kMonoChromeEntries; ++i) table(i + 1) = kMonoChromeTwoValues[i];
      break;
    // An unknown preset number changes nothing.
    default:
      break;
  }
}

void WriteColorFile(const ColorTable& table, Channels& channels) {
  // Closing channel 4 first keeps a file left open on it from making the open raise File already
  // open; closing a channel that is not open does nothing.
  channels.CloseFile(kFileChannel);
  channels.OpenTextFile("TINTS.DAT", kFileChannel, OpenMode::kOutput);
  for (int entry = 1; entry <= ColorTable::kCount; ++entry) {
    // Each entry goes out as one line of its number form, ended with CR LF.
    channels.PrintNumber(kFileChannel, table(entry));
  }
  channels.CloseFile(kFileChannel);
}

}  // namespace vox
