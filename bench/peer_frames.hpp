#pragma once

// The frames that the curses peer paints: written by the side-by-side benchmark from the
// frames VOXPREP showed, read by the peer. Both run on one machine, so the records are
// written as they lie in memory.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace voxbench {

// Written by the peer after each frame's refresh, so that its output can be cut into frames;
// a device control string, which a terminal shows nothing of.
inline constexpr char kFrameMark[] = "\x1bPvoxprep-frame\x1b\\";

struct PeerCell {
  std::uint32_t glyph;  // Unicode
  std::uint8_t fore;    // PC colour 0-15
  std::uint8_t back;    // PC colour 0-7
  std::uint8_t blink;
  std::uint8_t unused;
};

struct PeerFrame {
  std::uint32_t keysTaken;  // the frame follows this many keys
  std::uint8_t cursorRow;   // 1-25
  std::uint8_t cursorColumn;
  std::uint8_t cursorVisible;
  std::uint8_t unused;
  std::array<PeerCell, 25 * 80> cells;
};

inline bool WritePeerFrames(const char* path, const std::vector<PeerFrame>& frames) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written =
      std::fwrite(frames.data(), sizeof(PeerFrame), frames.size(), file) == frames.size();
  return std::fclose(file) == 0 && written;
}

inline bool ReadPeerFrame(std::FILE* file, PeerFrame& frame) {
  return std::fread(&frame, sizeof frame, 1, file) == 1;
}

}  // namespace voxbench
