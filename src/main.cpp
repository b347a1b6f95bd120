// VOXPREP: builds the host's services, runs the wizard, and turns its end into an exit status.
#include <unistd.h>

#include "console/console.hpp"
#include "console/tty/tty_terminal.hpp"
#include "wizard/program.hpp"

int main() {
  vox::TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, vox::TtyTerminal::FromEnvironment());
  vox::SystemClock clock;
  vox::Console con(terminal, clock);
  const int status = vox::RunVoxprep(con);
  // The last screen stays as it is; the terminal's destructor puts the modes back.
  con.Present();
  return status;
}
