// VOXPICK: the toolkit's file picker on its own, in this terminal, over the current folder as
// drive C:. A way to try the picker for real; the wizard never calls it.
//   voxpick [SPEC]    lists SPEC (default *.*); prints the choice when the picker returns
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/dos/host_name.hpp"
#include "console/fatal_error.hpp"
#include "console/screen/errors.hpp"
#include "console/services/host_services.hpp"
#include "console/terminal/tty/standard_descriptors.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "panelkit/file_picker.hpp"

int main(int argc, char** argv) {
  vox::OpenStandardDescriptors();
  // The terminal's text is UTF-8; the picker's is code page 437.
  std::string spec = argc > 1 ? vox::DosTextOfHostText(argv[1]) : "*.*";
  std::string choice;
  {
    vox::TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, vox::TtyTerminal::FromEnvironment());
    vox::SystemClock clock;
    vox::HostServices host(terminal, clock, vox::HostSettings::FromProcess());
    try {
      try {
        host.con.SetTextWindow(1, 25);
        host.con.SetColor(15, 1);
        host.con.ClearScreen();
        host.con.MoveCursor(1, 3);
        host.con.PrintText(
            "VOXPICK: choose a file. ESC leaves, F2 a new drive, F3 a new file pattern.");
        vox::PickFile(host.con, host.channels, *host.shell, spec, choice, "", 3, 20, 20, 50);
      } catch (const vox::DosError& error) {
        vox::FatalError(host.con, error.number, error.site);
      }
    } catch (const vox::ProgramEnd&) {
    }
    terminal.endRun();
    host.con.Present();
  }
  std::printf("voxpick: choice \"%s\", spec \"%s\"\n", vox::HostTextOfDosText(choice).c_str(),
              vox::HostTextOfDosText(spec).c_str());
  return 0;
}
