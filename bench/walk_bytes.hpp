#pragma once

// What the side-by-side benchmark shares between its parts: the frames of the typical run as
// the curses peer reads them, the peer's output cut into frames, and a scratch folder.
#include <filesystem>
#include <string>
#include <vector>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/typical_walk.hpp"
#include "peer_frames.hpp"

namespace voxbench {

// A scratch folder with the product stand-ins, removed when it goes.
struct Scratch {
  std::filesystem::path path;
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

PeerFrame ToPeer(const vox::test::WalkFrame& frame);
// Writes the frames for the peer into `folder`; the file's name.
std::string PeerFile(const Scratch& folder, const std::vector<vox::test::WalkFrame>& frames);
// The peer's output cut at its frame marks.
std::vector<std::string> CutAtMarks(const std::string& output);
std::size_t Marks(const std::string& output);
// Replays `start` and the frames' bytes into a model of a terminal with `rules`; the first
// frame that does not show right, or that all do.
std::string CheckThroughModel(const vox::test::TerminalRules& rules,
                              const std::vector<vox::test::WalkFrame>& frames,
                              const std::string& start, const std::vector<std::string>& bytes);
// The title of the wizard screen a frame shows.
std::string ScreenName(const vox::Screen& screen);

}  // namespace voxbench
