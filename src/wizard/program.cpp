#include "wizard/program.hpp"

#include <cstdlib>
#include <exception>
#include <memory>

#include "console/channels.hpp"
#include "console/console.hpp"
#include "console/drives.hpp"
#include "console/fatal_error.hpp"
#include "console/host_files.hpp"
#include "console/shell/builtin_shell.hpp"
#include "console/shell/external_shell.hpp"
#include "wizard/wizard.hpp"

extern char** environ;

namespace vox {
namespace {

// Internal error: what a fault of the program itself is reported as.
constexpr int kInternalError = 51;

int Report(Console& con, int number, const Site& site) {
  try {
    FatalError(con, number, site);
  } catch (const ProgramEnd& end) {
    return end.status;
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

HostSettings HostSettings::FromProcess() {
  HostSettings host;
  std::error_code error;
  host.startFolder = std::filesystem::current_path(error);
  host.driveFolders = Drives::FoldersFromEnvironment(environ);
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) host.comspec = comspec;
  return host;
}

int RunVoxprep(Terminal& terminal, Clock& clock, const HostSettings& host) {
  Console con(terminal, clock);
  Drives drives(host.startFolder, host.driveFolders);
  PosixFiles files;
  Channels channels(drives, files);
  std::unique_ptr<Shell> shell;
  if (host.comspec) {
    shell = std::make_unique<ExternalShell>(*host.comspec);
  } else {
    shell = std::make_unique<BuiltinShell>(drives);
  }
  const int status = Run(con, channels, *shell);
  con.Present();
  return status;
}

}  // namespace vox
