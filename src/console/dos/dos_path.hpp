#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/errors.hpp"

namespace vox {

// An absolute DOS path: a drive letter and the names from its root, each already upper-cased
// and cut to 8.3. No component is "." or "..".
struct DosPath {
  char drive = 'C';
  std::vector<std::string> components;

  // "C:\COMMS\VOXRUN.CFG"; the root is "C:\".
  std::string text() const;
  DosPath parent() const;
  std::string name() const { return components.empty() ? std::string() : components.back(); }
  friend bool operator==(const DosPath&, const DosPath&) = default;
};

// The longest absolute name the file operations take.
inline constexpr std::size_t kMaxDosName = 128;

// What a name may hold beyond the plain rules: the wildcards * and ? (in any component, for
// listings and deletions).
enum class Wildcards { kRefused, kAllowed };

// Where a relative name starts: the current drive, and the current directory of any drive
// (as names from its root).
struct DosContext {
  char currentDrive = 'C';
  std::function<std::vector<std::string>(char drive)> currentDirectory;
};

// Makes `name` absolute by the name rules: an optional drive letter and colon, backslash or
// slash between names, upper case, "." and ".." resolved (".." at the root stays there), the
// 8.3 cut, and the refused characters and forms, the 128-character limit. Raises error 64
// "Bad file name" for a name the rules refuse.
DosPath ResolveDosName(std::string_view name, const DosContext& context, Wildcards wildcards,
                       const Site& site);

// Whether one name, upper-cased, is a valid 8.3 DOS name as it stands: a host entry whose name
// is not one stays invisible to DOS.
bool IsValidDosComponent(std::string_view component, Wildcards wildcards);

// Whether a DOS name matches a pattern of * and ? (both upper case), as DOS compares
// the name and the extension separately: "*" in the name part does not swallow the dot.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

}  // namespace vox
