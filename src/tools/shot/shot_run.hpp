#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "console/screen/errors.hpp"
#include "console/services/host_services.hpp"
#include "tools/shot/shot_terminal.hpp"

namespace vox {

// How a scripted run of VOXPREP went.
struct ShotRun {
  bool ended = false;               // the program came to its end; else the keys ran out first
  int status = 0;                   // its exit status, when it ended
  std::size_t keysLeft = 0;         // keys the program ended without reading
  std::vector<Shot> shots;          // the screens saved at the marks, in order
  std::optional<DosError> failure;  // what the fatal report reported, if one did
};

// Runs the whole program from a key script on a terminal without a display.
ShotRun RunKeyScript(const std::vector<ScriptStep>& steps, const HostSettings& host);

// A fresh folder in the system's temporary folder holding the stand-ins for the five product
// files, as drive C: of a run; removed with everything in it when the object goes.
class StandInDrive {
 public:
  StandInDrive();
  ~StandInDrive();
  StandInDrive(const StandInDrive&) = delete;
  StandInDrive& operator=(const StandInDrive&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // Drive C: on this folder, the built-in command interpreter, no other drive.
  HostSettings settings() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace vox
