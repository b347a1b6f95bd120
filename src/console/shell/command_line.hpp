#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

// A command line as the built-in interpreter reads it, before anything runs.
struct CommandLine {
  std::string verb;                    // upper case; "X:" for a drive change; empty: no command
  std::vector<std::string> arguments;  // file names and paths, as typed
  std::vector<std::string> switches;   // "/B", "/ON", ... upper case, without their slash
  std::optional<std::string> output;   // "> FILE": where the output goes
  bool appendOutput = false;           // ">> FILE"
  bool unsupported = false;            // a pipe, which this interpreter does not run
};

// Splits a line the way the classic interpreter does: the verb ends at the first blank,
// backslash, slash or dot ("cd\x" is CD \x, "cd.." is CD .., "dir/b" is DIR /B); a slash at
// the start of a word starts a switch, one inside a name separates directories; "> FILE" and
// ">> FILE" redirect the output; "< FILE" is dropped; a pipe is not supported, but a
// redirection after it is still read, since its file is made all the same.
CommandLine ParseCommandLine(std::string_view line);

}  // namespace vox
