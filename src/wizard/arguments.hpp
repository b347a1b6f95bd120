#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

// The version of VOXPREP and of the tools built with it.
std::string_view Version();

// An argument as it can be shown in a message on a terminal: control characters and bytes
// that are not plain ASCII as "?", so that no argument can send the terminal a command.
std::string PrintableArgument(std::string_view text);

// The exit status of an argument or a setting that is refused.
inline constexpr int kUsageStatus = 2;

// What every program of VOXPREP's answers alike: its name and its usage text.
struct ProgramText {
  std::string_view name;
  std::string_view usage;
};

// The one line that refuses a command line: "NAME: WHY (see NAME --help)".
std::string RefusalLine(std::string_view program, std::string_view why);

// "--help" or "--version" as the only argument: the usage or the version on `out`, status 0.
// Either of them among other arguments: refused on `err`, status 2. Otherwise nothing: the
// program reads its arguments itself.
std::optional<int> AnswerHelpOrVersion(const ProgramText& program,
                                       const std::vector<std::string_view>& args, std::ostream& out,
                                       std::ostream& err);

// An argument that names no option of the program: "unknown option '-x'" for one that starts
// with a dash, "unexpected argument 'x'" for any other.
std::string UnknownArgument(std::string_view argument);

// What VOXPREP's command line asks for. With no argument, nothing: the wizard runs. "--help"
// writes the usage and "--version" the version to `out`, and the status is 0; any other
// argument is refused with one line on `err` and status 2.
std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);

}  // namespace vox
