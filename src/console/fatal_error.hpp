#pragma once

#include <string>
#include <string_view>

#include "console/screen/errors.hpp"

namespace vox {

class Console;

// The message of an error number; numbers without a row are "Unprintable error".
std::string_view ErrorMessage(int number);

// The module whose step failed, as the report names it: PANELKIT for the toolkit's own code,
// VOXPREP for everything else.
std::string_view ModuleOf(const Site& site);

// The failing step's address: a code of its source file and its line, "FFFF:LLLL" in
// upper-case hexadecimal, the same on every build so that a maintainer can look it up.
std::string SiteAddress(const Site& site);

// The report's first line: message, module and address.
std::string FatalReportLine(int number, const Site& site);

// Writes the report at the cursor, waits for a key when the keyboard and the screen are not
// redirected, and ends the program.
[[noreturn]] void FatalError(Console& con, int number, const Site& site = Site::current());

}  // namespace vox
