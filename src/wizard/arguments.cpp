/*
 * Command-line helpers shared by voxprep and its tools: answering --help and --version, shaping
 * refusal lines and showing arguments without control bytes. AnswerArguments handles voxprep's
 * whole command line; the tools call AnswerHelpOrVersion first and then read the rest themselves,
 * refusing through RefusalLine and UnknownArgument.
 */
#include "wizard/arguments.hpp"

#include <string>

namespace vox {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: voxprep [--help | --version]

The set-up wizard of the Vox-Run modem dialer, full-screen in this terminal (80 columns by
25 rows at least, code page 437 glyphs and the PC's sixteen colours). It asks for the modem
settings, the colours of the dialer's screens and an installation folder, then writes the
dialer's files and copies the product files into that folder.

Keys:
  ENTER          accept and go on
  Space          rotate an option through its values
  ESC            end the run (at the Introduction, the options and the key lines); in a
                 field, empty it; on the colour screen, write TINTS.DAT and go on
  arrows, ENTER  on the colour screen: choose an element, edit its colours
  Alt+C          on the colour screen: the three preset colour schemes

Environment:
  VOXPREP_DRIVE_<L>=FOLDER  DOS drive L: is FOLDER (C: is the current folder unless set)
  COMSPEC=PROGRAM           run MKDIR, COPY, DIR and CD as PROGRAM /C LINE, not built in
  ESCDELAY=MS               how long a lone ESC waits for the rest of a key (default 25)
  TERM                      the terminal's keys and colours

Files written:
  TINTS.DAT                 the colour scheme, in the current DOS folder
  FOLDER\VOXRUN.CFG         the dialer's 30 settings, in the installation folder
  FOLDER\TINTS.DAT          the default colour scheme, in the installation folder
  FOLDER\VOXRUN.EXE ...     the five product files, copied from the current DOS folder

Exit status: 0 when the run ends (its last key, ESC); after a fatal error report, its
error number (76 for "Path not found"); 2 for a refused argument or setting.
More in voxprep(1).
)";

}  // namespace

std::string PrintableArgument(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  }
  return out;
}

std::string_view Version() { return VOXPREP_VERSION; }

// "voxshot" and "no key script given" give "voxshot: no key script given (see voxshot --help)" and
// a newline; why is added as given, so user text should reach it through PrintableArgument, as
// UnknownArgument does.
std::string RefusalLine(std::string_view program, std::string_view why) {
  std::string line(program);
  line += ": ";
  line += why;
  line += " (see ";
  line += program;
  line += " --help)\n";
  return line;
}

std::string UnknownArgument(std::string_view argument) {
  // A lone "-" is one character long, so it counts as an unexpected argument, not an option.
  const bool option = argument.size() > 1 && argument.front() == '-';
  return std::string(option ? "unknown option '" : "unexpected argument '") +
         PrintableArgument(argument) + "'";
}

std::optional<int> AnswerHelpOrVersion(const ProgramText& program,
                                       const std::vector<std::string_view>& args, std::ostream& out,
                                       std::ostream& err) {
  // Either word anywhere in the list counts: "x --help" is refused just as "--help x" is, and the
  // message names the first such word found.
  for (const std::string_view argument : args) {
    if (argument != "--help" && argument != "--version") continue;
    if (args.size() > 1) {
      err << RefusalLine(program.name, std::string(argument) + " takes no other argument");
      return kUsageStatus;
    }
    if (argument == "--help") {
      out << program.usage;
    } else {
      out << program.name << " " << Version() << "\n";
    }
    return 0;
  }
  return std::nullopt;
}

std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // With no arguments there is nothing to answer, and the wizard runs.
  if (args.empty()) return std::nullopt;
  if (const auto answered = AnswerHelpOrVersion({"voxprep", kUsage}, args, out, err)) {
    return answered;
  }
  // Only the first argument is named, even when a later one is also wrong.
  err << RefusalLine("voxprep", UnknownArgument(args.front()));
  return kUsageStatus;
}

}  // namespace vox
