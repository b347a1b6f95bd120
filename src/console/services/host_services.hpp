#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/dos/channels.hpp"
#include "console/dos/drives.hpp"
#include "console/dos/host_files.hpp"
#include "console/shell/shell.hpp"
#include "console/terminal/terminal.hpp"

namespace vox {

// What a program takes from the host beyond its terminal and clock.
struct HostSettings {
  std::filesystem::path startFolder;                   // drive C: unless mapped
  std::map<char, std::filesystem::path> driveFolders;  // VOXPREP_DRIVE_<LETTER>
  std::optional<std::string> comspec;                  // the interpreter to start, if any

  // The settings of this process: its current folder and its environment.
  static HostSettings FromProcess();
};

// The console services over the host: the console on a terminal, the DOS drives, the numbered
// files and the command interpreter (the one COMSPEC names, else the built-in one).
struct HostServices {
  HostServices(Terminal& terminal, Clock& clock, const HostSettings& host);

  Console con;
  PosixFiles files;
  Drives drives;
  Channels channels;
  std::unique_ptr<Shell> shell;
};

}  // namespace vox
