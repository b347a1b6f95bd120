#pragma once

#include <string>

#include "console/dos/drives.hpp"
#include "console/shell/shell.hpp"
#include "console/terminal/terminal.hpp"

namespace vox {

// The interpreter COMSPEC names, started directly with the arguments "/C" and the command
// line: no host shell stands in between, so the line reaches it as one argument, never parsed
// by anything else. It starts in the host folder of the current DOS drive and directory with
// the terminal on loan while it runs: it reads the keyboard (or nothing, when the keys do not
// come from a terminal) in the host's own modes, as after a suspend. What it prints comes back
// through the loan and is shown through the console at the cursor as it comes. A signal that
// ends the program while it runs reaches it first, and it is given a moment to end. An
// interpreter that cannot be started is error 5 (error 7 for lack of memory).
class ExternalShell final : public Shell {
 public:
  ExternalShell(std::string program, Drives& drives, TerminalLender& terminal)
      : program_(std::move(program)), drives_(drives), terminal_(terminal) {}
  void run(Console& con, std::string_view line, const Site& site) override;

 private:
  std::string program_;
  Drives& drives_;
  TerminalLender& terminal_;
};

}  // namespace vox
