#include "console/services/host_services.hpp"

#include <cstdlib>
#include <system_error>

#include "console/shell/builtin_shell.hpp"
#include "console/shell/external_shell.hpp"

extern char** environ;

namespace vox {

HostSettings HostSettings::FromProcess() {
  HostSettings host;
  std::error_code error;
  host.startFolder = std::filesystem::current_path(error);
  host.driveFolders = Drives::FoldersFromEnvironment(environ);
  // The interpreter is started in the current DOS folder, which CD changes: a relative path is
  // taken from where the program starts, once.
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) {
    const std::filesystem::path program(comspec);
    host.comspec = (program.is_absolute() ? program : host.startFolder / program).string();
  }
  return host;
}

HostServices::HostServices(Terminal& terminal, Clock& clock, const HostSettings& host)
    : con(terminal, clock), drives(files, host.startFolder, host.driveFolders), channels(drives) {
  if (host.comspec) {
    shell = std::make_unique<ExternalShell>(*host.comspec, drives, terminal);
  } else {
    shell = std::make_unique<BuiltinShell>(drives);
  }
}

}  // namespace vox
