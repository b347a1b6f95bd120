#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vox {

// The few facts of a compiled terminfo entry that the renderer relies on.
struct TerminfoFacts {
  bool backgroundErase = false;  // bce
  int colors = -1;               // colors; -1 when absent
  bool eraseChars = false;       // ech
  bool repeatChar = false;       // rep
  bool columnAddress = false;    // hpa
  bool rowAddress = false;       // vpa
};

// The facts in the bytes of a compiled entry (the classic form or the one with 32-bit
// numbers); nothing when they are not such an entry.
std::optional<TerminfoFacts> ParseTerminfo(std::string_view entry);

// The folders that may hold compiled entries, in the order a terminfo library searches them:
// $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part meaning the system's folders), then
// the system's folders.
std::vector<std::string> TerminfoFolders();

// The entry for `term` from the first of `folders` that has it, filed by its first letter or
// by that letter's code in hexadecimal; nothing for a name that could leave the folder.
std::optional<TerminfoFacts> ReadTerminfo(std::string_view term,
                                          const std::vector<std::string>& folders);

}  // namespace vox
