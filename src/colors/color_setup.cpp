/*
 * Runs the colour configuration screen over a ColorTable that starts from the Default Setting. run
 * reads polled keys in a loop: the arrows change the selected element number, and repaintLabels
 * clamps that number to 1..18 before it draws every label in colours read from the table. ENTER
 * hands the selected element's two entries to the colour picker and stores what comes back. Alt+C
 * draws the preset menu over the window and then redraws the window. ESC ends the loop, and only
 * then is the table written out through the channels.
 */
#include "colors/color_setup.hpp"

#include <array>
#include <string>
#include <string_view>

#include "colors/color_table.hpp"
#include "console/screen/ascii.hpp"
#include "console/screen/keys.hpp"
#include "console/screen/pc_colors.hpp"
#include "panelkit/color_picker.hpp"
#include "panelkit/frame.hpp"

namespace vox {
namespace {

using namespace pc_color;

// The entries that colour the screen itself: the selected label in Main Menu Text, the others
// in Main Menu Cursor, the custom menu's shadow in Main Menu Border.
constexpr int kSelectedForeground = 3, kSelectedBackground = 4;
constexpr int kLabelForeground = 7, kLabelBackground = 8;
constexpr int kMenuShadowEntry = 1;

// Must equal the size of kElements and the last group's last element number.
constexpr int kElementCount = 18;
constexpr float kPickerRow = 20, kPickerColumn = 40;

struct Element {
  std::string_view label;
  float row, column;
  int foreground, background;  // the ColorTable entries it edits
};

// The elements sit two to a row, at column 40 and column 55, so Up and Down move the number by 2
// and Left and Right by 1. For example, Down from 3 (Border, row 6, column 40) gives 5 (Bold, row
// 7, column 40).
constexpr std::array<Element, kElementCount> kElements = {{
    {" Background   ", 4, 40, 23, 24},
    {" Message Text ", 4, 55, 11, 12},
    {" Border   ", 6, 40, 1, 2},
    {" Text     ", 6, 55, 3, 4},
    {" Bold     ", 7, 40, 5, 6},
    {" Cursor   ", 7, 55, 7, 8},
    {" HighLt.  ", 8, 40, 9, 10},
    {" Secondary", 8, 55, 36, 37},
    {" Border   ", 10, 40, 26, 27},
    {" Text     ", 10, 55, 28, 29},
    {" Bold     ", 11, 40, 30, 31},
    {" Cursor   ", 11, 55, 32, 33},
    {" HighLt.  ", 12, 40, 34, 35},
    {" Message  ", 12, 55, 38, 39},
    {" Border   ", 14, 40, 21, 22},
    {" Text     ", 14, 55, 19, 20},
    {" Bold     ", 15, 40, 15, 16},
    {" HighLt.  ", 15, 55, 17, 18},
}};

// first and last are 1-based, inclusive numbers into kElements; the four groups cover 1 to 18 with
// no gap.
struct Group {
  std::string_view heading;
  float row;
  int first, last;  // element numbers
};

constexpr std::array<Group, 4> kGroups = {{
    {"General:  ", 3, 1, 2},
    {"Main Menu:  ", 5, 3, 8},
    {"Alt. Menus:  ", 9, 9, 14},
    {"Help Menus:  ", 13, 15, 18},
}};

// One run of the screen: the scheme being edited and the selected element.
class ColorScreen {
 public:
  // Console and Channels are held by reference, so both must outlive the screen.
  ColorScreen(Console& con, Channels& channels) : con_(con), channels_(channels) {}

  void run() {
    ApplyPreset(table_, kDefaultSetting);
    drawWindow();
    repaintLabels();
    for (;;) {
      // Upper-casing makes Alt+F1, F4, F6 and F9 act as the arrows, as in the picker.
      const std::string key = UpperAscii(con_.PollKey());
      bool repaint = false;
      // ESC is checked before anything else, and leaving the loop here is the only way the colour
      // file gets written.
      if (key == std::string(1, kEsc)) break;
      // The moves are not bounded here: Up from 2 gives 0. Every move sets repaint, so
      // repaintLabels clamps the number (0 becomes 1) before the next ENTER indexes kElements with
      // it.
      if (key == ExtendedKeyText(scan::kUp)) current_ -= 2, repaint = true;
      if (key == ExtendedKeyText(scan::kDown)) current_ += 2, repaint = true;
      if (key == ExtendedKeyText(scan::kLeft)) current_ -= 1, repaint = true;
      if (key == ExtendedKeyText(scan::kRight)) current_ += 1, repaint = true;
      // The labels are repainted because editing Text or Cursor changes entries 3, 4, 7 or 8,
      // which colour the labels themselves.
      if (key == std::string(1, kEnter)) {
        editElement();
        repaint = true;
      }
      // The menu frame covers part of the window, so the window is redrawn before the labels are
      // repainted in the possibly new preset.
      if (key == ExtendedKeyText(scan::kAltC)) {
        customMenu();
        drawWindow();
        repaint = true;
      }
      if (repaint) repaintLabels();
    }
    WriteColorFile(table_, channels_);
  }

 private:
  // Draws the frame from row 1, column 35 to row 22, column 75 with a dark grey shadow, then the
  // title and the key help.
  void drawWindow() {
    con_.SetColor(kLightCyan, kRed);
    std::string style = "3";
    DrawFrame(con_, 1, 35, 22, 75, style, kDarkGrey);
    con_.SetColor(kYellow, kBlue);
    PrintLineAt(con_, 2, 40, "VOX-RUN Color Configuration");
    con_.SetColor(kWhite, kRed);
    PrintLineAt(con_, 17, 40, "ENTER = Edit  ESC = Quit");
    PrintLineAt(con_, 18, 40, "ALT-C = Custom Menu    ");
  }

  void repaintLabels() {
    // Clamps to 1..18; for example, 19 becomes 18 and -1 becomes 1.
    current_ = current_ < 1 ? 1 : current_ > kElementCount ? kElementCount : current_;
    for (const Group& group : kGroups) {
      con_.SetColor(kLightCyan, kBlue);
      PrintLineAt(con_, group.row, 45, group.heading);
      for (int number = group.first; number <= group.last; ++number) {
        const Element& element = kElements[number - 1];
        if (number == current_) {
          con_.SetColor(table_(kSelectedForeground), table_(kSelectedBackground));
        } else {
          con_.SetColor(table_(kLabelForeground), table_(kLabelBackground));
        }
        PrintLineAt(con_, element.row, element.column, element.label);
      }
    }
  }

  void editElement() {
    // The cursor is placed at row 20, column 40 before the picker runs.
    con_.MoveCursor(kPickerRow, kPickerColumn);
    const Element& element = kElements[current_ - 1];
    // The picker edits float copies of the two entries; both are stored back after it returns.
    float foreground = table_(element.foreground);
    float background = table_(element.background);
    PickColor(con_, foreground, background);
    table_(element.background) = background;
    table_(element.foreground) = foreground;
    // The picker's rows go back to the window's red.
    con_.SetColor(kWhite, kRed);
    PrintLineAt(con_, kPickerRow, kPickerColumn, std::string(6, ' '));
    PrintLineAt(con_, kPickerRow + 1, kPickerColumn, std::string(25, ' '));
  }

  // Digits 0 to 9 are listed, but only 0 to 2 are named, and only those three act.
  void customMenu() {
    con_.SetColor(kRed, kBlack);
    std::string style = "2";
    DrawFrame(con_, 2, 40, 16, 75, style, table_(kMenuShadowEntry));
    con_.SetColor(kLightGreen, kBlack);
    PrintLineAt(con_, 4, 43, "Custom Settings:  ");
    con_.SetColor(kWhite, kBlack);
    for (int digit = 0; digit <= 9; ++digit) {
      con_.MoveCursor(6 + digit, 45);
      con_.PrintNumber(static_cast<float>(digit));
      con_.PrintText(":", true);
    }
    con_.SetColor(kYellow, kBlack);
    PrintLineAt(con_, 6, 50, "Default Setting");
    PrintLineAt(con_, 7, 50, "MonoChrome I   ");
    PrintLineAt(con_, 8, 50, "MonoChrome II  ");
    // Blanks 15 columns wide clear the name column on rows 9 to 14.
    for (float row = 9; row <= 14; ++row) PrintLineAt(con_, row, 50, std::string(15, ' '));

    for (;;) {
      // WaitKey blocks. Keys other than ESC and 0 to 2 are ignored; the digit is the preset
      // number, so '1' applies MonoChrome I.
      const char key = UpperAscii(con_.WaitKey())[0];
      if (key == kEsc) return;
      if (key >= '0' && key <= '2') {
        ApplyPreset(table_, key - '0');
        return;
      }
    }
  }

  Console& con_;
  Channels& channels_;
  // All entries are zero until run applies the Default Setting.
  ColorTable table_;
  // The selected element's 1-based number.
  int current_ = 1;
};

}  // namespace

void ColorSetup(Console& con, Channels& channels) {
  ColorScreen screen(con, channels);
  screen.run();
}

}  // namespace vox
