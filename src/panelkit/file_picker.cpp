/*
 * Runs a file browser whose listings come from the command interpreter: a DIR command writes bare
 * names into a list file, which is read back on channel 6 and then deleted. Picker::run repeats
 * list, drawWindow and browse. browse returns nothing whenever the directory, drive or
 * specification has changed, so each change brings a fresh listing and a fresh window. The
 * selection is two 1-based numbers, the entry in the window's top row and the selected row in the
 * window, and applyLimits brings them back in range after every move. FileExists reads the same
 * list file to test for a name, and FindOccurrence is a plain substring search.
 */
#include "panelkit/file_picker.hpp"

#include <vector>

#include "console/screen/ascii.hpp"
#include "console/screen/keys.hpp"
#include "console/screen/pc_colors.hpp"
#include "console/screen/whole_number.hpp"
#include "panelkit/field.hpp"
#include "panelkit/frame.hpp"

namespace vox {
namespace {

// Every listing here is read on this channel, and each reader closes it afterwards.
constexpr int kListChannel = 6;
constexpr const char* kFileList = "DIRDAT.LST";
constexpr const char* kFolderList = "DIRECT.LST";
// The entry after the listed names: it leads back to the root of the drive.
const std::string kRootEntry = " .            ";
// Compared with the chosen entry in choose, and padded like an Entry so that the two can be equal.
const std::string kParentEntry = " ..           ";

using namespace pc_color;
constexpr float kShadowColor = kMagenta;

// A listed name as an entry: padded with blanks to 12 (a longer one stays whole), framed by
// one blank on each side.
std::string Entry(std::string name) {
  // For example "A.TXT" becomes " A.TXT       " plus a closing blank, 14 characters; choose pads
  // folder names the same way before comparing.
  if (name.size() < 12) name.resize(12, ' ');
  return " " + name + " ";
}

// The output is redirected into the list file, one bare name per line, which list and FileExists
// read back.
std::string ListCommand(const std::string& spec) {
  return "DIR " + spec + " /on /o-g /b > " + kFileList;
}

// One run of the picker over its window.
class Picker {
 public:
  Picker(Console& con, Channels& channels, Shell& shell, std::string& spec, float top, float left,
         float bottom, float right)
      : con_(con),
        channels_(channels),
        shell_(shell),
        spec_(spec),
        top_(top),
        left_(left),
        bottom_(bottom),
        right_(right) {}

  // Loops until browse yields a choice; an empty string stands for ESC.
  std::string run() {
    for (;;) {
      list();
      drawWindow();
      const std::optional<std::string> chosen = browse();
      if (chosen) return *chosen;
    }
  }

 private:
  // The files that match `spec_`, listed by the interpreter.
  void list() {
    sel_ = 1;
    first_ = 1;
    // The frame takes the top and bottom rows and the help line sits on bottom - 1, which leaves
    // rows top + 1 to bottom - 2; with top 5 and bottom 20 that is 13 rows.
    rows_ = static_cast<std::int16_t>(Checked(bottom_ - top_ - 2, -32768, 32767, Site::current()));
    channels_.CloseFile(kListChannel);
    RunCommand(con_, shell_, ListCommand(spec_));
    entries_.clear();
    channels_.OpenTextFile(kFileList, kListChannel, OpenMode::kInput);
    while (!channels_.AtEndOfFile(kListChannel)) {
      entries_.push_back(Entry(channels_.ReadLine(kListChannel)));
    }
    // The root entry is always last, so even an empty listing has one entry to select.
    entries_.push_back(kRootEntry);
    channels_.CloseFile(kListChannel);
    channels_.DeleteFiles(kFileList);
  }

  void drawWindow() {
    con_.SetColor(kYellow, kRed);
    // A non-const string, because DrawFrame cuts its style in place.
    std::string style = "4";
    DrawFrame(con_, top_, left_, bottom_, right_, style, kShadowColor);
    con_.SetColor(kLightGreen, kRed);
    con_.MoveCursor(bottom_ - 1, left_ + 3);
    con_.PrintText("F2 - New Drive", true);
  }

  int count() const { return static_cast<int>(entries_.size()); }

  // An overrun past the last row or above the first keeps the selection on that row and scrolls
  // one entry, then the start is held between 1 and count() - rows_ + 1. With 10 rows, row 10
  // selected and entry 1 at the top, Down gives row 11, which becomes row 10 with entry 2 at the
  // top.
  void applyLimits() {
    if (sel_ > rows_) {
      sel_ = rows_;
      ++first_;
    }
    if (sel_ > count()) sel_ = static_cast<std::int16_t>(count());
    if (sel_ < 1) {
      sel_ = 1;
      --first_;
    }
    if (first_ > count() - rows_ + 1) first_ = static_cast<std::int16_t>(count() - rows_ + 1);
    if (first_ < 1) first_ = 1;
  }

  void repaint() {
    for (int p = 1; p <= rows_; ++p) {
      if (p == sel_) {
        con_.SetColor(kYellow, kBlack);
      } else {
        con_.SetColor(kWhite, kRed);
      }
      // Rows past the end of the listing are not printed, so they keep the frame's blank inside.
      const int index = first_ + p - 1;
      if (index <= count()) {
        con_.MoveCursor(top_ + p, left_ + 3);
        con_.PrintText(entries_[index - 1], true);
      }
    }
  }

  // Clears the help line and asks there.
  void prompt(const std::string& question) {
    // Black on black blanks out the old help text before the question is written.
    con_.SetColor(kBlack, kBlack);
    con_.MoveCursor(bottom_ - 1, left_ + 3);
    con_.PrintText(std::string(20, ' '), true);
    con_.SetColor(kBlack, kCyan);
    con_.MoveCursor(bottom_ - 1, left_ + 3);
    // The cursor is left after the question, where the caller's echo or entry field begins.
    con_.PrintText(question);
  }

  // The keys on one listing: the choice, or nothing when the listing must be made again.
  std::optional<std::string> browse() {
    // True at first so that a new listing is painted before the first key.
    bool moved = true;
    for (;;) {
      if (moved) {
        applyLimits();
        repaint();
        moved = false;
      }
      // Upper-cased so that comparisons ignore case; an unhandled key is skipped without
      // repainting.
      const std::string key = UpperAscii(con_.PollKey());
      if (key == std::string(1, kEsc)) return std::string();
      if (key == std::string(1, kEnter)) return choose();
      if (key == ExtendedKeyText(scan::kDown)) {
        ++sel_;
      } else if (key == ExtendedKeyText(scan::kUp)) {
        --sel_;
      } else if (key == ExtendedKeyText(scan::kPgDn)) {
        // Page moves shift the window by a full page and keep the selected row; applyLimits pulls
        // the start back inside the listing.
        first_ = static_cast<std::int16_t>(first_ + rows_);
      } else if (key == ExtendedKeyText(scan::kPgUp)) {
        first_ = static_cast<std::int16_t>(first_ - rows_);
      } else if (key == ExtendedKeyText(scan::kEnd)) {
        sel_ = rows_;
      } else if (key == ExtendedKeyText(scan::kHome)) {
        sel_ = 1;
      } else if (key == ExtendedKeyText(scan::kF2)) {
        newDrive();
        return std::nullopt;
      } else if (key == ExtendedKeyText(scan::kF3)) {
        prompt("NEW SPEC: ");
        // The specification is edited in place and upper-cased, and ESC empties it. Either way the
        // listing is made again, and since spec_ is a reference, the caller sees the new
        // specification.
        EditField(con_, 12, "\xB1 U0", spec_);
        return std::nullopt;
      } else {
        continue;
      }
      moved = true;
    }
  }

  // Asks again until the key's first character is a drive letter A to F. An extended key arrives
  // as character 0 and is asked again.
  void newDrive() {
    std::string drive;
    do {
      prompt("NEW DRIVE: ");
      drive = UpperAscii(con_.WaitKey());
      con_.PrintText(drive, true);
    } while (drive[0] < 'A' || drive[0] > 'F');
    RunCommand(con_, shell_, drive + ":");
  }

  // ENTER: a folder is entered and listed; a file is the choice.
  std::optional<std::string> choose() {
    // The 0-based index of the selected row's entry: with entry 3 at the top and row 2 selected,
    // entries_[3], the fourth entry.
    const std::string entry = entries_[first_ + sel_ - 2];
    if (entry == kParentEntry) {
      RunCommand(con_, shell_, "cd ..");
      return std::nullopt;
    }
    if (entry == kRootEntry) {
      RunCommand(con_, shell_, "cd\\.");
      return std::nullopt;
    }
    // A second bare listing, of folders only, decides whether the entry is a folder; its names are
    // padded with Entry to compare with the padded entry.
    RunCommand(con_, shell_, std::string("DIR /ad /b > ") + kFolderList);
    channels_.CloseFile(kListChannel);
    channels_.OpenTextFile(kFolderList, kListChannel, OpenMode::kInput);
    bool folder = false;
    while (!channels_.AtEndOfFile(kListChannel)) {
      if (Entry(channels_.ReadItem(kListChannel)) == entry) folder = true;
    }
    channels_.CloseFile(kListChannel);
    channels_.DeleteFiles(kFolderList);
    // Returned with its framing blanks and padding, exactly as listed.
    if (!folder) return entry;
    // Into the folder from where the listing stands, so that a folder in a folder is reached.
    RunCommand(con_, shell_, "cd " + entry.substr(1));
    return std::nullopt;
  }

  Console& con_;
  Channels& channels_;
  Shell& shell_;
  std::string& spec_;
  float top_, left_, bottom_, right_;
  std::vector<std::string> entries_;
  // first_ is the 1-based entry in the top row, sel_ the 1-based selected row and rows_ the
  // window's height.
  std::int16_t first_ = 1, sel_ = 1, rows_ = 0;
};

}  // namespace

void PickFile(Console& con, Channels& channels, Shell& shell, std::string& spec,
              std::string& choice, const std::string& /*extra*/, float top, float left,
              float bottom, float right) {
  Picker picker(con, channels, shell, spec, top, left, bottom, right);
  choice = picker.run();
}

void FileExists(Console& con, Channels& channels, Shell& shell, const std::string& spec,
                std::int16_t& found) {
  channels.CloseAll();
  // Set to 1 only for an exact, case-sensitive match of a whole listed line.
  found = 0;
  RunCommand(con, shell, ListCommand(spec));
  channels.OpenTextFile(kFileList, kListChannel, OpenMode::kInput);
  while (!channels.AtEndOfFile(kListChannel)) {
    if (channels.ReadLine(kListChannel) == spec) found = 1;
  }
  channels.CloseFile(kListChannel);
  channels.DeleteFiles(kFileList);
}

void FindOccurrence(const std::string& text, const std::string& sought, float occurrence,
                    float& position) {
  position = 0;
  if (sought.empty() || sought.size() > text.size()) return;
  int count = 0;
  // Each start is tried, so matches overlap: in "aaaa" the second match of "aa" starts at index 1
  // and the position is 2.
  for (std::size_t start = 0; start + sought.size() <= text.size(); ++start) {
    if (text.compare(start, sought.size(), sought) != 0) continue;
    // The count is compared as a float, so an occurrence of 0, a negative one or a fraction never
    // matches and leaves the position 0.
    if (static_cast<float>(++count) == occurrence) {
      position = static_cast<float>(start + 1);
      return;
    }
  }
}

}  // namespace vox
