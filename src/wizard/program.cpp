#include "wizard/program.hpp"

#include <exception>

#include "console/fatal_error.hpp"
#include "wizard/wizard.hpp"

namespace vox {
namespace {

// Internal error: what a fault of the program itself is reported as.
constexpr int kInternalError = 51;

// The report ends the run with the error's number as the exit status, so that a script can
// tell a failed installation from a finished one.
int Report(Console& con, int number, const Site& site) {
  try {
    FatalError(con, number, site);
  } catch (const ProgramEnd&) {
    return number;
  }
}

// The run to its end; the end closes every channel, writing out what is buffered, so that a
// failure there is reported like any other.
int Run(Console& con, Channels& channels, Shell& shell) {
  try {
    try {
      SetupMain(con, channels, shell);
    } catch (const ProgramEnd& end) {
      channels.CloseAll();
      return end.status;
    }
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const DosError& error) {
    return Report(con, error.number, error.site);
  } catch (const std::exception&) {
    return Report(con, kInternalError, Site::current());
  }
}

}  // namespace

int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host) {
  HostServices services(terminal, clock, host);
  const int status = Run(services.con, services.channels, *services.shell);
  terminal.endRun();
  services.con.Present();
  return status;
}

}  // namespace vox
