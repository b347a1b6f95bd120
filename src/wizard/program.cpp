#include "wizard/program.hpp"

#include <exception>

#include "console/fatal_error.hpp"
#include "wizard/wizard.hpp"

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

}  // namespace

int RunVoxprep(Console& con) {
  try {
    SetupMain(con);
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const DosError& error) {
    return Report(con, error.number, error.site);
  } catch (const std::exception&) {
    return Report(con, kInternalError, Site::current());
  }
}

}  // namespace vox
