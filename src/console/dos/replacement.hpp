#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/dos/host_files.hpp"
#include "console/dos/unique_fd.hpp"
#include "console/screen/errors.hpp"

namespace vox {

// Where appending the rest of another open file stopped: reading it, or writing the new one.
struct AppendFault {
  enum class Side { kSource, kTarget };
  Side side;
  DosFault fault;
};

// A new file being written beside the one it will replace. Nothing of the old file changes
// until `commit`, which makes the new one complete on the medium and then renames it over the
// old name in one step; a new file that is never committed leaves no trace, unless the program
// is killed while it has a name (see RemoveLeftovers). While it is open it is marked in use
// (HostFiles::lock), so that no run takes it for a leftover.
class Replacement {
 public:
  Replacement() = default;
  // `temporary` is the new file's name beside the old one, or empty while it has none.
  // `hostPath` is the absolute host path of the name it will take, for the report.
  Replacement(HostFiles& files, UniqueFd folder, FileId folderId, std::string temporary,
              std::string name, UniqueFd file, std::optional<FileId> replaced,
              std::string hostPath);
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) noexcept;
  ~Replacement() { discard(); }

  // Writes all of `bytes`; a medium that takes none of them is full.
  DosFault write(const char* bytes, std::size_t size);
  // Appends all that the open file `source` still holds. `betweenParts`, when given, is called
  // after each part written and may throw to stop there.
  std::optional<AppendFault> appendFrom(int source, const std::function<void()>& betweenParts = {});
  bool active() const { return file_.valid(); }
  // Whether two new files will replace the same entry.
  bool sameTarget(const Replacement& other) const {
    return folderId_ == other.folderId_ && name_ == other.name_;
  }
  // The file it replaces, when there was one.
  const std::optional<FileId>& replaced() const { return replaced_; }
  const std::string& hostPath() const { return hostPath_; }
  // Puts the new file in the old one's place; on a fault the new file is discarded and the old
  // one stays as it was (only a failure to close, reported last, comes after the new file,
  // complete on the medium, has taken its place).
  DosFault commit();
  void discard();

 private:
  DosFault located(DosFault fault) const;

  HostFiles* files_ = nullptr;
  UniqueFd folder_;
  FileId folderId_;
  std::string temporary_;
  std::string name_;
  UniqueFd file_;
  std::optional<FileId> replaced_;
  std::string hostPath_;
};

// How many names a new file tries before the folder is taken to be failing.
inline constexpr unsigned kTemporaryNameAttempts = 100;

// The hidden name a new file has beside `hostName` while it is written (where the host makes
// no unnamed files) or between being named and taking the old one's place: a dot, the host
// name, a dot, eight lower-case hexadecimal digits and ".tmp". The dot hides it from DOS.
std::string TemporaryName(const std::string& hostName, unsigned attempt);

// Whether a host name is one that TemporaryName makes, for a name DOS can see: nothing else
// is ever taken for a leftover of this program.
bool IsTemporaryName(std::string_view hostName);

// Removes from an open folder the new files that runs killed while replacing a file left
// there: ordinary files with a name that TemporaryName makes, that no run holds in use. Any
// that cannot be removed stays; nothing else is touched.
void RemoveLeftovers(HostFiles& files, int folder);

}  // namespace vox
