/*
 * Runs the wizard once against a ShotTerminal fed from the parsed script and gathers what happened
 * into a ShotRun. StandInDrive gives that run a scratch drive C: whose five files are written on
 * construction and removed, with the folder, on destruction.
 */
#include "tools/shot/shot_run.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "console/terminal/memory_terminal.hpp"
#include "tools/shot/stand_ins.hpp"
#include "wizard/program.hpp"

namespace vox {

// When the script runs dry, ended stays false, status stays 0 and failure stays empty, but
// keysLeft and the shots saved so far are still reported.
ShotRun RunKeyScript(const std::vector<ScriptStep>& steps, const HostSettings& host) {
  ShotTerminal terminal(steps);
  SystemClock clock;
  ShotRun run;
  try {
    RunEnd end = RunVoxprepToEnd(terminal, clock, host);
    run.status = end.status;
    run.failure = std::move(end.failure);
    run.ended = true;
    // RunVoxprepToEnd presents the final screen before it returns, so marks after the last key get
    // that screen.
    terminal.saveMarksLeft();
  } catch (const ScriptExhausted&) {
    // The program waits for a key the script does not have: the run stops here.
  }
  run.keysLeft = terminal.keysLeft();
  run.shots = terminal.shots();
  return run;
}

StandInDrive::StandInDrive() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "voxshot-XXXXXX").string();
  // mkdtemp fills in the six X in place and creates the folder under that unique name, so pattern
  // holds the folder's path afterwards.
  if (!mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder");
  }
  folder_ = pattern;
  for (const StandInFile& file : kStandInFiles) {
    const std::filesystem::path path = folder_ / std::string(file.name);
    std::ofstream out(path, std::ios::binary);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    if (!out.flush()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);  // no destructor runs for a failed constructor
      throw std::runtime_error("cannot write " + path.string());
    }
  }
}

StandInDrive::~StandInDrive() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

HostSettings StandInDrive::settings() const {
  HostSettings host;
  host.startFolder = folder_;
  return host;
}

}  // namespace vox
