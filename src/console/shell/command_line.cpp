#include "console/shell/command_line.hpp"

#include "console/screen/ascii.hpp"

namespace vox {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// The next word from `at`: up to a blank or a redirection.
std::string NextWord(std::string_view line, std::size_t& at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && !IsBlank(line[at]) && line[at] != '>' && line[at] != '<' &&
         line[at] != '|') {
    ++at;
  }
  return std::string(line.substr(start, at - start));
}

}  // namespace

CommandLine ParseCommandLine(std::string_view line) {
  CommandLine command;
  std::size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;

  // The verb: letters and digits up to the first delimiter.
  const std::size_t verbStart = at;
  while (at < line.size() && !IsBlank(line[at]) && line[at] != '\\' && line[at] != '/' &&
         line[at] != '.' && line[at] != '>' && line[at] != '<' && line[at] != '|' &&
         line[at] != '"') {
    ++at;
  }
  command.verb = UpperAscii(line.substr(verbStart, at - verbStart));

  // After a pipe only redirections are read: the rest belongs to a command that is not run.
  bool afterPipe = false;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c)) {
      ++at;
    } else if (c == '|') {
      // Pipes are not run, but the rest is still read: a redirection after the pipe makes its
      // file all the same, as the classic interpreter's does.
      command.unsupported = true;
      afterPipe = true;
      ++at;
    } else if (c == '>') {
      ++at;
      command.appendOutput = at < line.size() && line[at] == '>';
      if (command.appendOutput) ++at;
      command.output = NextWord(line, at);
    } else if (c == '<') {
      ++at;
      NextWord(line, at);
    } else if (c == '/') {
      ++at;
      std::size_t end = at;
      while (end < line.size() && !IsBlank(line[end]) && line[end] != '/' && line[end] != '>' &&
             line[end] != '<' && line[end] != '|') {
        ++end;
      }
      if (!afterPipe) command.switches.push_back(UpperAscii(line.substr(at, end - at)));
      at = end;
    } else {
      // A slash inside a name ("C:/COMMS") separates directories, as a backslash does;
      // only a slash that starts a word starts a switch.
      std::string word = NextWord(line, at);
      if (!afterPipe) command.arguments.push_back(word);
    }
  }
  return command;
}

}  // namespace vox
