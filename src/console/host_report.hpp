#pragma once

#include <string>
#include <string_view>

#include "console/screen/errors.hpp"

namespace vox {

// The line that tells on standard error, once the terminal is given back, what the fatal
// report on the screen could not: the DOS path a failed file operation was given, the host
// path it meant and the host's own reason, as in
//   voxprep: Path not found: C:\NODIR\VOXRUN.CFG (/home/ann/vox/NODIR/VOXRUN.CFG): No such
//   file or directory
// (one line). What the error does not carry is left out; an error that concerns no file is
// its message alone. The DOS path is written in UTF-8. No line end.
std::string HostReport(const DosError& error, std::string_view program);

}  // namespace vox
