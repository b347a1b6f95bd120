/*
 * Checks that ParseCommandLine splits a line into a verb, arguments, slash switches and an output
 * redirection. Each parsed result is flattened into one string by Describe and compared with the
 * expected one. The cases show the verb and switches upper-cased while arguments and the output
 * file keep their case, an input redirection dropped, a pipe marked unsupported, and a semicolon
 * left unsplit.
 */
#include "console/shell/command_line.hpp"

#include <gtest/gtest.h>

namespace vox::test {
namespace {

// Groups are verb, arguments and switches, with "|" between them and a comma after each item; an
// output file adds "|>" or "|>>", and the unsupported flag adds "|unsupported". So "dir/b/ad>x"
// reads DIR||B,AD,|>x.
std::string Describe(const CommandLine& c) {
  std::string text = c.verb + "|";
  for (const std::string& a : c.arguments) text += a + ",";
  text += "|";
  for (const std::string& s : c.switches) text += s + ",";
  if (c.output) text += (c.appendOutput ? "|>>" : "|>") + *c.output;
  if (c.unsupported) text += "|unsupported";
  return text;
}

TEST(CommandLines, SplitAsTheClassicInterpreterDoes) {
  struct Case {
    const char* line;
    const char* parsed;
  };
  const Case cases[] = {
      {"MKDIR C:\\COMMS", "MKDIR|C:\\COMMS,|"},
      {"MKDIR ", "MKDIR||"},
      {"md\\x", "MD|\\x,|"},
      {"cd\\", "CD|\\,|"},
      {"cd\\..", "CD|\\..,|"},
      {"cd..", "CD|..,|"},
      {"cd\\.", "CD|\\.,|"},
      {"C:", "C:||"},
      {"  d:  ", "D:||"},
      {"COPY VOXRUN.EXE C:\\COMMS\\*.*", "COPY|VOXRUN.EXE,C:\\COMMS\\*.*,|"},
      {"DIR *.FON /on /o-g /b > DIRDAT.LST", "DIR|*.FON,|ON,O-G,B,|>DIRDAT.LST"},
      {"dir/b/ad>x", "DIR||B,AD,|>x"},
      {"DIR >> LOG.TXT", "DIR|||>>LOG.TXT"},
      {"MKDIR C:/COMMS", "MKDIR|C:/COMMS,|"},
      {"SORT < IN.TXT", "SORT||"},
      {"DIR | MORE", "DIR|||unsupported"},
      {"DIR *|X /on /b > DIRDAT.LST", "DIR|*,||>DIRDAT.LST|unsupported"},
      {"rm -rf /; echo", "RM|-rf,echo,|,"},
      {"", "||"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseCommandLine(c.line)), c.parsed) << c.line;
}

}  // namespace
}  // namespace vox::test
