#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/dos/channels.hpp"
#include "console/screen/pc_colors.hpp"
#include "console/shell/shell.hpp"
#include "panelkit/field.hpp"
#include "wizard/settings.hpp"

namespace vox {

// The wizard's own state for the whole run, and the services it works through.
struct Wizard {
  Wizard(Console& console, Channels& files, Shell& interpreter)
      : con(console), channels(files), shell(interpreter) {}

  Console& con;
  Channels& channels;
  Shell& shell;
  CfgLines cfgLines;
  std::string installPath;
  std::string copyTarget;  // installPath and "\*.*", once the Data Write screen is left

  // The frame of every screen: one DrawFrame with these six values; only the bottom changes.
  float frameTop = 3;
  float frameLeft = 10;
  float frameBottom = 18;
  float frameRight = 70;
  std::string frameStyle = "3";
  float frameShadow = 1;
};

// The light shade in all 2,000 cells, one by one, in the current colours; nothing scrolls.
void FillBackdrop(Console& con);

// The backdrop, the window with its shadow and the title on row 1.
void OpenScreen(Wizard& w, float bottom, std::string_view title);

// A rotation prompt on one entry: space moves to the next of `values`, ENTER keeps the value,
// ESC ends the program; the line is printed again after every key.
void OptionPrompt(Wizard& w, float row, std::string_view prompt, int entry,
                  const std::vector<std::string_view>& values);

// A label at column 15 of `row` and a field of `width` on `text`, right after the label or,
// with `fieldBelow`, at column 15 of the next row. Tells how the field ended.
FieldEnd TextPrompt(Wizard& w, float row, std::string_view label, bool fieldBelow, float width,
                    std::string& text);

// The wizard's screens, in the order the run takes them.
void ProgramStart(Wizard& w);
void IntroductionScreen(Wizard& w);
void ModemInstallationScreen(Wizard& w);
void MiscellaneousScreen(Wizard& w);
void ColourStep(Wizard& w);

// The whole run. It never returns: every way through it ends the program with ProgramEnd.
[[noreturn]] void SetupMain(Console& con, Channels& channels, Shell& shell);

}  // namespace vox
