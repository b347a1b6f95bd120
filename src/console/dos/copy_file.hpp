#pragma once

#include <functional>
#include <optional>

#include "console/dos/drive_folder.hpp"
#include "console/screen/errors.hpp"

namespace vox {

// Where a copy of one file stopped, and why.
struct CopyFailure {
  enum class Step { kOpenSource, kReadSource, kWriteTarget };
  Step step;
  DosFault fault;
};

// Copies a file's bytes as they are, from one drive's folder to another's (or the same). The
// target is replaced only by a complete copy: whatever fails on the way, an older file of that
// name stays as it was. A new target gets the source's permissions, less the umask, so that
// a private file is not copied into one that others may read. `betweenParts`, when given, is
// called after each part copied; what it throws (the program told to end) stops the copy
// there, with the same guarantee.
std::optional<CopyFailure> CopyFile(DriveFolder& from, const DosNames& source, DriveFolder& to,
                                    const DosNames& target,
                                    const std::function<void()>& betweenParts = {});

}  // namespace vox
