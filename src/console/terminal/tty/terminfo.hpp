#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vox {

// The facts of a compiled terminfo entry that the renderer relies on.
struct TerminfoFacts {
  bool backgroundErase = false;  // bce
  int colors = -1;               // colors; -1 when absent
  bool eraseChars = false;       // ech
  bool repeatChar = false;       // rep
  bool columnAddress = false;    // hpa
  bool rowAddress = false;       // vpa
  bool cursorAddress = false;    // cup: without it nothing can be placed on the screen
  bool scrollRegion = false;     // csr
  bool insertLines = false;      // il or il1
  bool deleteLines = false;      // dl or dl1
  // The line-drawing set: acsc (pairs of a VT100 graphic and the terminal's character for
  // it), smacs and rmacs that shift it in and out, enacs that makes it available. Padding is
  // left out.
  std::string lineDrawingPairs;
  std::string lineDrawingOn;
  std::string lineDrawingOff;
  std::string lineDrawingEnable;
};

// The facts in the bytes of a compiled entry (the classic form or the one with 32-bit
// numbers); nothing when they are not such an entry.
std::optional<TerminfoFacts> ParseTerminfo(std::string_view entry);

// The folders that may hold compiled entries, in the order a terminfo library searches them:
// $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part meaning the system's folders), then
// the system's folders.
std::vector<std::string> TerminfoFolders();

// The entry for `term` from the first of `folders` that has it, filed by its first letter or
// by that letter's code in hexadecimal; nothing for a name that could leave the folder. Only
// regular files of a plausible size are read, and none is waited on: a FIFO, a device or a
// huge file where an entry should be is passed over at once.
std::optional<TerminfoFacts> ReadTerminfo(std::string_view term,
                                          const std::vector<std::string>& folders);

}  // namespace vox
