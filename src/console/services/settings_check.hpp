#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "console/dos/host_files.hpp"

namespace vox {

// The environment's settings, checked before anything is drawn so that a mistyped one is
// named at once rather than met at Data Write: a VOXPREP_DRIVE_<LETTER> whose letter is no
// drive letter or whose folder is missing or no folder, a COMSPEC that cannot be run, an
// ESCDELAY that is no number of milliseconds. The refusal is one line naming the setting and
// its value (control characters shown as "?"); nothing when every setting holds.
// `startFolder` is where a relative folder or program is looked for; the folders are opened
// through `files`, as the drives will open them.
std::optional<std::string> RefusedSetting(char** environment,
                                          const std::filesystem::path& startFolder,
                                          HostFiles& files);
// The same over the host's own files.
std::optional<std::string> RefusedSetting(char** environment,
                                          const std::filesystem::path& startFolder);

}  // namespace vox
