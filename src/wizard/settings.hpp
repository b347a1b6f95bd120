#pragma once

#include <array>
#include <string>

namespace vox {

// The 30 settings, numbered 1 to 30, that become the 30 lines of VOXRUN.CFG.
class CfgLines {
 public:
  static constexpr int kCount = 30;

  std::string& operator()(int entry) { return lines_.at(entry - 1); }
  const std::string& operator()(int entry) const { return lines_.at(entry - 1); }

 private:
  std::array<std::string, kCount> lines_{};
};

// Entries with a meaning of their own.
namespace cfg {
inline constexpr int kPort = 1;
inline constexpr int kBaudRate = 2;
inline constexpr int kParity = 3;
inline constexpr int kDataBits = 4;
inline constexpr int kStopBits = 5;
inline constexpr int kInitString = 6;
inline constexpr int kTimer = 7;
inline constexpr int kSound = 8;
inline constexpr int kPhonebookSpec = 19;
inline constexpr int kFirstTune = 21;
}  // namespace cfg

// The five tunes the dialer plays, music macro strings kept byte for byte.
extern const std::array<const char*, 5> kTunes;

// Gives every entry its default; entries without one stay empty (line 10 among them).
void SetCfgDefaults(CfgLines& lines);

}  // namespace vox
