#include "walk_bytes.hpp"

#include <stdlib.h>

#include "console/screen/cp437.hpp"

namespace voxbench {

Scratch::Scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "voxprep-bench-XXXXXX");
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer.
  path = mkdtemp(pattern.data());
  vox::test::WriteProductStandIns(path);
}

Scratch::~Scratch() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

PeerFrame ToPeer(const vox::test::WalkFrame& frame) {
  PeerFrame peer{};
  peer.keysTaken = static_cast<std::uint32_t>(frame.keysTaken);
  peer.cursorRow = static_cast<std::uint8_t>(frame.screen.cursorRow());
  peer.cursorColumn = static_cast<std::uint8_t>(frame.screen.hostCursorColumn());
  peer.cursorVisible = frame.screen.cursorVisible();
  for (int r = 1; r <= vox::kScreenRows; ++r) {
    for (int c = 1; c <= vox::kScreenColumns; ++c) {
      const vox::Cell& cell = frame.screen.at(r, c);
      // Cells are stored row by row from index 0. The attribute byte splits into low four bits,
      // bits 4 to 6 and bit 7. For example, 0x9E gives 14, 1 and 1.
      peer.cells[(r - 1) * 80 + (c - 1)] = {vox::Cp437ToUnicode(cell.ch),
                                            static_cast<std::uint8_t>(cell.attr & 0x0F),
                                            static_cast<std::uint8_t>((cell.attr >> 4) & 7),
                                            static_cast<std::uint8_t>(cell.attr >> 7), 0};
    }
  }
  return peer;
}

std::string PeerFile(const Scratch& folder, const std::vector<vox::test::WalkFrame>& frames) {
  std::vector<PeerFrame> peerFrames;
  for (const auto& frame : frames) peerFrames.push_back(ToPeer(frame));
  const std::string file = (folder.path / "frames.bin").string();
  WritePeerFrames(file.c_str(), peerFrames);
  return file;
}

// Text after the last mark is dropped. With mark "#", "A#B#C" gives "A" and "B".
std::vector<std::string> CutAtMarks(const std::string& output) {
  std::vector<std::string> frames;
  const std::string mark = kFrameMark;
  std::size_t from = 0;
  for (std::size_t at; (at = output.find(mark, from)) != std::string::npos;) {
    frames.push_back(output.substr(from, at - from));
    from = at + mark.size();
  }
  return frames;
}

std::size_t Marks(const std::string& output) { return CutAtMarks(output).size(); }

std::string CheckThroughModel(const vox::test::TerminalRules& rules,
                              const std::vector<vox::test::WalkFrame>& frames,
                              const std::string& start, const std::vector<std::string>& bytes) {
  vox::test::AnsiModel model(vox::kScreenColumns, vox::kScreenRows, rules);
  // The start bytes go in first, so the model's state before frame 0 matches the real terminal's.
  model.feed(start);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // If there are fewer byte strings than frames, the first missing index is reported. Extra ones
    // are ignored.
    if (i >= bytes.size()) return "frame " + std::to_string(i) + " missing";
    model.feed(bytes[i]);
    if (const auto wrong = DifferenceFrom(model, frames[i].screen)) {
      return "frame " + std::to_string(i) + ", " + *wrong;
    }
    // Faults are checked after the cells, so a wrong cell in a frame is reported before that
    // frame's faults.
    if (!model.faults().empty()) return "frame " + std::to_string(i) + ": " + model.faults()[0];
  }
  // Success is also a non-empty sentence, so callers must compare the text itself.
  return "every cell of every frame";
}

std::string ScreenName(const vox::Screen& screen) {
  std::string row1, row2;
  for (int c = 1; c <= vox::kScreenColumns; ++c) {
    row1 += static_cast<char>(screen.at(1, c).ch);
    row2 += static_cast<char>(screen.at(2, c).ch);
  }
  const std::size_t title = row1.find("Set-Up:  ");
  if (title != std::string::npos) {
    // The name ends where the backdrop starts again.
    std::string name = row1.substr(title + 9);
    name = name.substr(0, name.find_first_of("\xB0\xB1\xB2"));
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  // Without a row-1 title, row 2 is searched for the colour screen. Anything else is "?".
  if (row2.find("Color Configuration") != std::string::npos) return "Colour Configuration";
  return "?";
}

}  // namespace voxbench
