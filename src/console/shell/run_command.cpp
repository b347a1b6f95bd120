/*
 * Runs one command with the cursor shown, hiding it again whether the command returns or throws.
 */
#include "console/shell/shell.hpp"

namespace vox {

void RunCommand(Console& con, Shell& shell, std::string_view command, Site site) {
  if (command.size() > kMaxCommandLine) Raise(err::kIllegalFunctionCall, site);
  con.ShowCursor(true);
  try {
    shell.run(con, command, site);
  } catch (...) {
    con.ShowCursor(false);
    throw;
  }
  con.ShowCursor(false);
}

}  // namespace vox
