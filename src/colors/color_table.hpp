#pragma once

#include <array>

#include "console/dos/channels.hpp"

namespace vox {

// The dialer's colour scheme: 39 colour numbers, numbered 1 to 39. It lives only while the
// colour configuration screen runs.
class ColorTable {
 public:
  static constexpr int kCount = 39;

  float& operator()(int entry) { return entries_.at(entry - 1); }
  float operator()(int entry) const { return entries_.at(entry - 1); }

 private:
  std::array<float, kCount> entries_{};
};

// The presets the custom menu offers by their digits.
enum Preset { kDefaultSetting = 0, kMonoChromeI = 1, kMonoChromeII = 2 };

// The Default Setting sets all 39 entries; the two MonoChrome presets set entries 1 to 25 and
// leave the rest as they are.
void ApplyPreset(ColorTable& table, int preset);

// Writes entries 1 to 39 to TINTS.DAT in the current directory on channel 4, one number line
// each.
void WriteColorFile(const ColorTable& table, Channels& channels);

}  // namespace vox
