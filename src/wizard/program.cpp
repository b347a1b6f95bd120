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
RunEnd Report(Console& con, const DosError& error) {
  try {
    FatalError(con, error.number, error.site);
  } catch (const ProgramEnd&) {
    return RunEnd{error.number, error};
  }
}

// The run to its end; the end closes every channel, writing out what is buffered, so that a
// failure there is reported like any other.
RunEnd Run(Console& con, Channels& channels, Shell& shell) {
  try {
    try {
      SetupMain(con, channels, shell);
    } catch (const ProgramEnd& end) {
      channels.CloseAll();
      return RunEnd{end.status, std::nullopt};
    }
  } catch (const ProgramEnd& end) {
    return RunEnd{end.status, std::nullopt};
  } catch (const DosError& error) {
    return Report(con, error);
  } catch (const std::exception&) {
    return Report(con, DosError{kInternalError, Site::current(), {}, {}, 0});
  }
}

}  // namespace

RunEnd RunVoxprepToEnd(Terminal& terminal, Clock& clock, const HostSettings& host) {
  HostServices services(terminal, clock, host);
  RunEnd end = Run(services.con, services.channels, *services.shell);
  terminal.endRun();
  services.con.Present();
  return end;
}

int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host) {
  return RunVoxprepToEnd(terminal, clock, host).status;
}

}  // namespace vox
