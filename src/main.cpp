// VOXPREP: builds the host's services, runs the wizard, and turns its end into an exit status.
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "console/host_report.hpp"
#include "console/services/settings_check.hpp"
#include "console/terminal/tty/standard_descriptors.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "wizard/arguments.hpp"
#include "wizard/program.hpp"

extern char** environ;

int main(int argc, char** argv) {
  vox::OpenStandardDescriptors();
  if (const auto status = vox::AnswerArguments(argc, argv, std::cout, std::cerr)) return *status;
  const vox::HostSettings host = vox::HostSettings::FromProcess();
  // A mistyped setting is named before the terminal is touched, not met at Data Write.
  if (const auto refusal = vox::RefusedSetting(environ, host.startFolder)) {
    std::cerr << "voxprep: " << *refusal << "\n";
    return vox::kUsageStatus;
  }
  // The glass shows the locale's character set.
  std::setlocale(LC_CTYPE, "");
  const vox::TtyTerminal::Settings terminalSettings = vox::TtyTerminal::FromEnvironment();
  if (isatty(STDOUT_FILENO) == 1) {
    if (const auto refusal = vox::TtyTerminal::RefusalOf(terminalSettings)) {
      std::cerr << "voxprep: " << *refusal << "\n";
      return vox::kUsageStatus;
    }
  }
  vox::RunEnd end;
  int endSignal = 0;
  {
    // The terminal outlives the run: its destructor puts the modes back after every channel
    // has been closed, and leaves the last screen as it was.
    vox::TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, terminalSettings);
    vox::SystemClock clock;
    end = vox::RunVoxprepToEnd(terminal, clock, host);
    endSignal = terminal.endSignal();
  }
  // The report on the screen names no file; this line, written once the terminal is given
  // back so that it is not lost under the screen, names the file and the host's reason.
  if (end.failure) std::cerr << vox::HostReport(*end.failure, "voxprep") << std::endl;
  // A run that a signal ended (Ctrl+C, TERM...) ends by that signal once all is put back, so
  // that the shell sees an interrupt (status 130) and a script stops as it would for any
  // program.
  if (endSignal != 0) vox::EndBySignal(endSignal);
  return end.status;
}
