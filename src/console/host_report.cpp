#include "console/host_report.hpp"

#include <cerrno>
#include <cstring>

#include "console/fatal_error.hpp"
#include "console/screen/cp437.hpp"

namespace vox {

std::string HostReport(const DosError& error, std::string_view program) {
  std::string line = std::string(program) + ": " + std::string(ErrorMessage(error.number));
  if (!error.dosPath.empty()) line += ": " + Cp437ToUtf8(error.dosPath);
  if (!error.hostPath.empty()) {
    line += (error.dosPath.empty() ? ": " : " (") + error.hostPath;
    if (!error.dosPath.empty()) line += ")";
  }
  if (error.hostErrno != 0) {
    // The drives refuse a link that leads out of the drive with the kernel's own EXDEV, whose
    // text speaks of devices.
    line += ": ";
    line += error.hostErrno == EXDEV ? "a link that leads out of the drive"
                                     : std::strerror(error.hostErrno);
  }
  return line;
}

}  // namespace vox
