// VOXPICK: the toolkit's file picker on its own, in this terminal, over the current folder as
// drive C:. A way to try the picker for real; the wizard never calls it.
//   voxpick [SPEC]    lists SPEC (default *.*); prints the choice when the picker returns
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "console/dos/host_name.hpp"
#include "console/fatal_error.hpp"
#include "console/screen/errors.hpp"
#include "console/services/host_services.hpp"
#include "console/services/settings_check.hpp"
#include "console/terminal/tty/signals.hpp"
#include "console/terminal/tty/standard_descriptors.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "panelkit/file_picker.hpp"
#include "wizard/arguments.hpp"

namespace {

constexpr std::string_view kUsage =
    R"(Usage: voxpick [SPEC]
       voxpick --help | --version

Shows the file and directory picker of the VOXPREP toolkit full-screen in this terminal,
over the current folder as drive C:, listing the files that match SPEC (by default *.*),
and prints the choice when the picker returns.

Keys: Up, Down, PgUp, PgDn, Home and End move; ENTER enters a folder or chooses a file;
F2 asks for a new drive, F3 for a new file pattern; ESC leaves without a choice.

Environment: VOXPREP_DRIVE_<L>, COMSPEC, ESCDELAY and TERM, as for voxprep.

Exit status: 0 when the picker returns; 2 for a refused argument. More in voxpick(1).
)";

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
  vox::OpenStandardDescriptors();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto answered =
          vox::AnswerHelpOrVersion({"voxpick", kUsage}, args, std::cout, std::cerr)) {
    return *answered;
  }
  if (args.size() > 1 || (args.size() == 1 && args[0].size() > 1 && args[0][0] == '-')) {
    std::cerr << vox::RefusalLine("voxpick", vox::UnknownArgument(args.back()));
    return vox::kUsageStatus;
  }
  const vox::HostSettings settings = vox::HostSettings::FromProcess();
  if (const auto refusal = vox::RefusedSetting(environ, settings.startFolder)) {
    std::cerr << "voxpick: " << *refusal << "\n";
    return vox::kUsageStatus;
  }
  std::setlocale(LC_CTYPE, "");  // the glass shows the locale's character set
  const vox::TtyTerminal::Settings terminalSettings = vox::TtyTerminal::FromEnvironment();
  if (isatty(STDOUT_FILENO) == 1) {
    if (const auto refusal = vox::TtyTerminal::RefusalOf(terminalSettings)) {
      std::cerr << "voxpick: " << *refusal << "\n";
      return vox::kUsageStatus;
    }
  }
  // The terminal's text is UTF-8; the picker's is code page 437.
  std::string spec = args.empty() ? "*.*" : vox::DosTextOfHostText(std::string(args[0]));
  std::string choice;
  int status = 0;
  int endSignal = 0;
  {
    vox::TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, terminalSettings);
    vox::SystemClock clock;
    vox::HostServices host(terminal, clock, settings);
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
        status = error.number;
        vox::FatalError(host.con, error.number, error.site);
      }
    } catch (const vox::ProgramEnd&) {
    }
    terminal.endRun();
    host.con.Present();
    endSignal = terminal.endSignal();
  }
  // Ended by a signal (Ctrl+C...): by that signal, once the terminal is put back, as voxprep.
  if (endSignal != 0) vox::EndBySignal(endSignal);
  std::printf("voxpick: choice \"%s\", spec \"%s\"\n", vox::HostTextOfDosText(choice).c_str(),
              vox::HostTextOfDosText(spec).c_str());
  return status;
}
