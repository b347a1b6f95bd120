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

Exit status: 0 whenever the run ends (its last key, ESC, a reported fatal error);
2 for a refused argument. More in voxprep(1).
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

std::optional<int> AnswerArguments(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    out << kUsage;
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    out << "voxprep " << Version() << "\n";
    return 0;
  }
  if (argc > 2 && (argument == "--help" || argument == "--version")) {
    err << "voxprep: " << argument << " takes no other argument (see voxprep --help)\n";
  } else {
    err << "voxprep: unknown argument '" << PrintableArgument(argument)
        << "' (see voxprep --help)\n";
  }
  return kUsageStatus;
}

}  // namespace vox
