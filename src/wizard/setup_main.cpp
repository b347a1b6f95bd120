/*
 * Draws the setup wizard's screens and edits the settings they ask about. SetupMain builds one
 * Wizard and passes it through the screens in a fixed order, ending with EndProgram. Every screen
 * reads and writes the Wizard's CfgLines in place. ProgramStart therefore has to come first: it
 * loads the defaults that the option prompts rotate from. The frame's geometry lives in the
 * Wizard, so each screen changes only the bottom edge. ESC at a prompt either ends the program or,
 * for the initialization string, only ends that field.
 */
#include "colors/color_setup.hpp"
#include "console/screen/errors.hpp"
#include "console/screen/glyphs.hpp"
#include "panelkit/frame.hpp"
#include "wizard/install.hpp"
#include "wizard/wizard.hpp"

namespace vox {
namespace {

using namespace pc_color;

constexpr std::string_view kIntroductionTitle = "Vox-Run Installation and Set-Up:  Introduction";
constexpr std::string_view kModemTitle = "Vox-Run Installation and Set-Up:  Modem Installation";
constexpr std::string_view kMiscellaneousTitle = "Vox-Run Installation and Set-Up:  Miscellaneous";

constexpr float kTitleRow = 1;
constexpr float kTitleColumn = 5;
constexpr float kPromptColumn = 15;
constexpr std::string_view kRotateHint = "Press Spacebar to rotate through options.  ";
constexpr std::string_view kContinueHint = "Press <ENTER> to continue, <ESCAPE> to end.";

// The bottom is stored in the Wizard before drawing, so the Wizard always holds the last frame
// drawn.
void DrawWizardFrame(Wizard& w, float bottom) {
  w.frameBottom = bottom;
  DrawFrame(w.con, w.frameTop, w.frameLeft, w.frameBottom, w.frameRight, w.frameStyle,
            w.frameShadow);
}

}  // namespace

void FillBackdrop(Console& con) {
  const std::string shade(1, kLightShade);
  // Each cell is reached with its own MoveCursor before its single glyph is printed, rather than
  // printing whole rows.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      con.MoveCursor(row, column);
      con.PrintText(shade);
    }
  }
}

void OpenScreen(Wizard& w, float bottom, std::string_view title) {
  // The order matters: the backdrop covers every cell, so the frame and the title must be drawn
  // after it, each in its own colours.
  w.con.SetColor(kLightBlue, kBlue);
  FillBackdrop(w.con);
  w.con.SetColor(kBlack, kRed);
  DrawWizardFrame(w, bottom);
  w.con.SetColor(kWhite, kBlue);
  PrintLineAt(w.con, kTitleRow, kTitleColumn, title);
}

void OptionPrompt(Wizard& w, float row, std::string_view prompt, int entry,
                  const std::vector<std::string_view>& values) {
  // This is a reference into cfgLines, so each rotation changes the entry at once; leaving with
  // ENTER needs no copy back, and nothing undoes a change.
  std::string& value = w.cfgLines(entry);
  for (;;) {
    w.con.SetColor(kLightGreen, kRed);
    w.con.MoveCursor(row, kPromptColumn);
    w.con.PrintText(prompt);
    w.con.PrintText(value);
    // The two blanks wipe the tail of a longer value shown before ("1200" then "300").
    w.con.PrintText("  ", true);

    const std::string key = w.con.WaitKey();
    if (key[0] == kEsc) EndProgram();
    // Space finds the shown value in the list and moves to the next one, wrapping at the end. For
    // example, "2400" is at index 2, and (2 + 1) % 3 = 0 gives "300". A value not in the list is
    // left as it is. Other keys change nothing but reprint the line.
    if (key[0] == ' ') {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value) {
          value = values[(i + 1) % values.size()];
          break;
        }
      }
    }
    // ENTER keeps whatever value is shown at that moment, the default included.
    if (key[0] == kEnter) return;
  }
}

// Only the label is drawn here. EditFieldEnding edits the text in place within the given width,
// and the caller decides what each FieldEnd means.
FieldEnd TextPrompt(Wizard& w, float row, std::string_view label, bool fieldBelow, float width,
                    std::string& text) {
  w.con.SetColor(kLightGreen, kRed);
  w.con.MoveCursor(row, kPromptColumn);
  if (fieldBelow) {
    w.con.PrintText(label, true);
    // With fieldBelow, the field starts at column 15 of the next row instead of following the
    // label.
    w.con.MoveCursor(row + 1, kPromptColumn);
  } else {
    w.con.PrintText(label);
  }
  return EditFieldEnding(w.con, width, "", text);
}

// Sets rows 1 to 25 as the text window, clears the screen and draws the first frame with bottom
// 18. It then loads the defaults, which must happen before any prompt reads an entry.
void ProgramStart(Wizard& w) {
  w.con.SetTextWindow(1, 25);
  w.con.SetColor(kWhite, kBlue, 0);
  w.con.ClearScreen();
  w.con.SetColor(kBlack, kRed);
  DrawWizardFrame(w, 18);
  SetCfgDefaults(w.cfgLines);
}

// Draws over the frame left by ProgramStart, with no backdrop. Any key other than ESC moves on.
void IntroductionScreen(Wizard& w) {
  static constexpr std::string_view kLines[] = {
      "WELCOME TO VOXPREP.  VoxPrep allows an easy start",
      "to Quindelle's Vox-Run, going through the process",
      "of configuration step-by-step.  Many of the options",
      "have a default available, otherwise you must answer",
      "the question.  Note that most of these answers can",
      "later be altered if neccessary, however you should",
      "begin by trying to answer them as correctly as",
      "possible.  Pressing the ESCAPE key will end the",
      "installation at the point.  Now, to begin:  ",
  };
  w.con.SetColor(kWhite, kBlue);
  PrintLineAt(w.con, kTitleRow, kTitleColumn, kIntroductionTitle);
  w.con.SetColor(kYellow, kRed);
  float row = 5;
  // The nine lines fill rows 5 to 13, and the hint sits at row 17, still above the frame's bottom
  // at 18.
  for (std::string_view line : kLines) PrintLineAt(w.con, row++, kPromptColumn, line);
  PrintLineAt(w.con, 17, kPromptColumn, kContinueHint);
  if (w.con.WaitKey()[0] == kEsc) EndProgram();
}

void ModemInstallationScreen(Wizard& w) {
  OpenScreen(w, 20, kModemTitle);
  w.con.SetColor(kLightCyan, kRed);
  PrintLineAt(w.con, 18, 20, kRotateHint);
  PrintLineAt(w.con, 19, 19, kContinueHint);

  OptionPrompt(w, 5, "MODEM IS INSTALLED IN [COM1/COM2/None]:  ", cfg::kPort,
               {"COM1", "COM2", "NONE"});
  // Choosing NONE skips the remaining prompts, so baud rate, parity, data bits, stop bits,
  // initialization string and timer keep their defaults.
  if (w.cfgLines(cfg::kPort) == "NONE") return;
  OptionPrompt(w, 6, "BAUD RATE IS [300/1200/2400]:  ", cfg::kBaudRate, {"300", "1200", "2400"});
  OptionPrompt(w, 7, "PARITY SETTING IS [None/Even/Odd]:  ", cfg::kParity, {"N", "E", "O"});
  OptionPrompt(w, 8, "DATA BIT SETTING IS [5/6/7/8]:  ", cfg::kDataBits, {"5", "6", "7", "8"});
  OptionPrompt(w, 9, "STOP BIT SETTING IS [1/2]:  ", cfg::kStopBits, {"1", "2"});
  // ESC in the initialization string only empties it; in the timer it ends the run, as the
  // screen's key line says.
  TextPrompt(w, 10, "INITIALIZATION STRING IS:  ", false, 25, w.cfgLines(cfg::kInitString));
  if (TextPrompt(w, 11, "TIMER IS:  ", false, 6, w.cfgLines(cfg::kTimer)) == FieldEnd::kEsc) {
    EndProgram();
  }
}

void MiscellaneousScreen(Wizard& w) {
  OpenScreen(w, 20, kMiscellaneousTitle);
  w.con.SetColor(kYellow, kRed);
  PrintLineAt(w.con, 16, 20, kRotateHint);
  PrintLineAt(w.con, 17, kPromptColumn, kContinueHint);
  OptionPrompt(w, 5, "SOUND SET [No/Yes]:  ", cfg::kSound, {"NO", "YES"});
  // The label takes row 6, and the 50-wide field goes on row 7.
  if (TextPrompt(w, 6, "DEFAULT PHONEBOOK FILESPEC:", true, 50, w.cfgLines(cfg::kPhonebookSpec)) ==
      FieldEnd::kEsc) {
    EndProgram();
  }
}

// Only the backdrop is repainted here, with no frame or title, before ColorSetup takes over the
// screen.
void ColourStep(Wizard& w) {
  w.con.SetColor(kLightBlue, kBlue);
  FillBackdrop(w.con);
  ColorSetup(w.con, w.channels);
}

// The screens run in this order, each on the same Wizard, and EndProgram closes the run after the
// last one.
void SetupMain(Console& con, Channels& channels, Shell& shell) {
  Wizard w(con, channels, shell);
  ProgramStart(w);
  IntroductionScreen(w);
  ModemInstallationScreen(w);
  MiscellaneousScreen(w);
  ColourStep(w);
  DataWriteScreen(w);
  FileTransferScreen(w);
  FinalMessageScreen(w);
  EndProgram();
}

}  // namespace vox
