// VOXPREP: builds the host's services, runs the wizard, and turns its end into an exit status.
#include <unistd.h>

#include <iostream>

#include "console/terminal/tty/standard_descriptors.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "wizard/arguments.hpp"
#include "wizard/program.hpp"

int main(int argc, char** argv) {
  vox::OpenStandardDescriptors();
  if (const auto status = vox::AnswerArguments(argc, argv, std::cout, std::cerr)) return *status;
  // The terminal outlives the run: its destructor puts the modes back after every channel has
  // been closed, and leaves the last screen as it was.
  vox::TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, vox::TtyTerminal::FromEnvironment());
  vox::SystemClock clock;
  return vox::RunVoxprep(terminal, clock, vox::HostSettings::FromProcess());
}
