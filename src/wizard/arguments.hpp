#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vox {

// The version of VOXPREP and of the tools built with it.
std::string_view Version();

// An argument as it can be shown in a message on a terminal: control characters and bytes
// that are not plain ASCII as "?", so that no argument can send the terminal a command.
std::string PrintableArgument(std::string_view text);

// The exit status of an argument that is refused.
inline constexpr int kUsageStatus = 2;

// What VOXPREP's command line asks for. With no argument, nothing: the wizard runs. "--help"
// writes the usage and "--version" the version to `out`, and the status is 0; any other
// argument is refused with one line on `err` and status 2.
std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);

}  // namespace vox
