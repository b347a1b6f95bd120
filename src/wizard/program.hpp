#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "console/terminal.hpp"

namespace vox {

// What the run takes from the host beyond its terminal and clock.
struct HostSettings {
  std::filesystem::path startFolder;                   // drive C: unless mapped
  std::map<char, std::filesystem::path> driveFolders;  // VOXPREP_DRIVE_<LETTER>
  std::optional<std::string> comspec;                  // the interpreter to start, if any

  // The settings of this process: its current folder and its environment.
  static HostSettings FromProcess();
};

// Runs the wizard to its end, whichever it is: the normal end, ESC, a failure (reported by
// FatalError) or a signal; closes every channel. Returns the exit status.
int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host);

}  // namespace vox
