/*
 * Tests command-line answering: AnswerArguments for voxprep, and the shared AnswerHelpOrVersion,
 * RefusalLine and UnknownArgument used by the other programs. Ask inserts the program name as
 * argv[0] and captures standard output and error separately. An empty status means the program
 * goes on to its normal run. A value means it ends there with that status.
 */
#include "wizard/arguments.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vox::test {
namespace {

struct Answer {
  std::optional<int> status;
  std::string out, err;
};

// The vector is taken by value, so inserting argv[0] leaves the caller's list as it was.
Answer Ask(std::vector<const char*> args) {
  args.insert(args.begin(), "voxprep");
  std::ostringstream out, err;
  Answer answer;
  answer.status = AnswerArguments(static_cast<int>(args.size()), args.data(), out, err);
  answer.out = out.str();
  answer.err = err.str();
  return answer;
}

TEST(Arguments, NoArgumentRunsTheWizard) {
  const Answer a = Ask({});
  EXPECT_FALSE(a.status.has_value());
  EXPECT_EQ(a.out + a.err, "");
}

TEST(Arguments, HelpAndVersionAnswerAndEnd) {
  const Answer help = Ask({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part : {"Usage: voxprep [--help | --version]", "VOXPREP_DRIVE_<L>", "COMSPEC",
                           "ESCDELAY", "TERM", "VOXRUN.CFG", "TINTS.DAT", "Alt+C", "Exit status"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  const Answer version = Ask({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "voxprep " + std::string(Version()) + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(Arguments, AnyOtherArgumentIsRefusedInOneLine) {
  // Near-misses such as "-h", "--Help" and "help" are refused. So is a correct option followed by
  // any second argument.
  const std::vector<std::vector<const char*>> cases = {
      {"-h"},          {"--Help"},
      {"help"},        {"-"},
      {"--"},          {""},
      {"--help", "x"}, {"--version", "--help"},
      {"C:\\COMMS"},   {"\x1b]0;title\x07"},
  };
  for (const auto& args : cases) {
    const Answer a = Ask(args);
    EXPECT_EQ(a.status, kUsageStatus) << args[0];
    EXPECT_EQ(a.out, "") << args[0];
    ASSERT_FALSE(a.err.empty()) << args[0];
    // The first newline must be the last character, so the refusal is exactly one line.
    EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
    EXPECT_EQ(a.err.rfind("voxprep: ", 0), 0u) << a.err;
    // Nothing of an argument reaches the terminal as a control character.
    for (char c : a.err.substr(0, a.err.size() - 1)) {
      // The cast to unsigned char keeps bytes of 0x80 and above from comparing as negative. The
      // escape and bell bytes in the terminal-title case must not survive.
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << a.err;
    }
  }
}

// The other programs answer --help and --version, and refuse, in the same words.
TEST(Arguments, EveryProgramAnswersHelpAndVersionAlike) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<int> status;
    std::string out, err;
  };
  const ProgramText pick{"voxpick", "Usage: voxpick [SPEC]\n"};
  const std::string version = "voxpick " + std::string(Version()) + "\n";
  // A plain argument such as "*.TXT", or no argument at all, returns nullopt and writes nothing,
  // leaving the program to run normally. --help or --version with any other argument is refused.
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: voxpick [SPEC]\n", ""},
      {{"--version"}, 0, version, ""},
      {{"*.TXT"}, std::nullopt, "", ""},
      {{}, std::nullopt, "", ""},
      {{"*.TXT", "--help"},
       kUsageStatus,
       "",
       "voxpick: --help takes no other argument (see voxpick --help)\n"},
      {{"--version", "--version"},
       kUsageStatus,
       "",
       "voxpick: --version takes no other argument (see voxpick --help)\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(AnswerHelpOrVersion(pick, c.args, out, err), c.status) << c.args.size();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  EXPECT_EQ(RefusalLine("voxshot", UnknownArgument("--frobnicate")),
            "voxshot: unknown option '--frobnicate' (see voxshot --help)\n");
  // The escape byte in the argument is shown as '?'.
  EXPECT_EQ(RefusalLine("voxpick", UnknownArgument("a\x1b")),
            "voxpick: unexpected argument 'a?' (see voxpick --help)\n");
  // A lone "-" counts as an argument, not as an unknown option.
  EXPECT_EQ(UnknownArgument("-"), "unexpected argument '-'");
}

}  // namespace
}  // namespace vox::test
