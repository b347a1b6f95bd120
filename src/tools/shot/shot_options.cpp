/*
 * Turns VOXSHOT's arguments into a ShotOptions and holds the usage text printed for --help.
 * ParseShotOptions is meant to run after AnswerHelpOrVersion has answered --help and --version,
 * because both start with a dash and would be refused here as unknown options.
 */
#include "tools/shot/shot_options.hpp"

#include "wizard/arguments.hpp"

namespace vox {

const std::string_view kShotUsage =
    R"(Usage: voxshot [--out DIR] [--ansi] [--here] SCRIPT
       voxshot --help | --version

Runs the VOXPREP wizard without a display, answering it from a key script (SCRIPT, or "-"
for standard input), and saves the screen at each mark of the script. A script that cannot
be read is refused before anything runs, with its line and column.

  --out DIR   save the screen of each mark @NAME as DIR/NAME.svg, a picture, and
              DIR/NAME.txt, its cells: 25 lines of characters, 25 lines of attributes
  --ansi      also write each saved screen to standard output as ANSI-coloured text
  --here      run in the current folder as drive C: with the environment's settings
              (VOXPREP_DRIVE_<L>, COMSPEC), as voxprep does; without it the run takes a
              fresh scratch folder holding stand-ins for the five product files, with the
              built-in command interpreter, and removes it at the end

The script is made of words apart by blanks and line ends:
  @NAME       save the screen as NAME (letters, digits, '-' and '_')
  <Enter>     a named key: Enter Esc Space Tab Backspace Up Down Left Right Home End
              PgUp PgDn Ins Del F1-F12, Shift+Tab, Shift+/Ctrl+/Alt+F1-F12, Ctrl+A-Z,
              Ctrl+Left/Right/Home/End/PgUp/PgDn/PrtSc, Ctrl+2, Ctrl+Break, Alt+ a letter
              or digit; <c> is the one character c, as in <<> and <@>
  <Enter>x5   the key five times
  # ...       a comment to the end of the line
  other text  typed as it stands, character by character
For example: @intro <Enter> <Space> @modem <Enter>x10 C:\COMMS<Enter> @datawrite

Exit status: 0 when the program ended with the script's last key; 1 when the script ran
out of keys first or still had keys when the program ended; 2 when the command line or the
script is refused or a picture cannot be written; after a fatal error report, its error
number, as for voxprep.
)";

// One pass over the arguments: options and the script may come in any order, a later --out
// replaces an earlier one, and --ansi and --here can only switch on.
ShotOptions ParseShotOptions(const std::vector<std::string_view>& args) {
  ShotOptions options;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--out" || arg.starts_with("--out=")) {
      std::string_view folder;
      if (arg == "--out") {
        if (i + 1 >= args.size()) throw std::invalid_argument("--out needs a folder");
        // The next argument is taken as the folder whatever it is: "--out --ansi" sets the folder
        // to "--ansi".
        folder = args[++i];
      } else {
        // Six characters is the length of "--out=", so "--out=shots" gives "shots".
        folder = arg.substr(6);
      }
      // Refused because an empty outFolder means no pictures, which is what "--out=" would
      // otherwise give.
      if (folder.empty()) throw std::invalid_argument("--out needs a folder");
      options.outFolder = folder;
    } else if (arg == "--ansi") {
      options.ansi = true;
    } else if (arg == "--here") {
      options.here = true;
    } else if (arg.starts_with("-") && arg != "-") {
      throw std::invalid_argument(UnknownArgument(arg));
    } else if (haveScript) {
      // A second word that is not an option is refused rather than replacing the first.
      throw std::invalid_argument("one key script only");
    } else {
      options.script = arg;
      haveScript = true;
    }
  }
  if (!haveScript) throw std::invalid_argument("no key script given");
  return options;
}

}  // namespace vox
