#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/dos/host_files.hpp"
#include "console/dos/unique_fd.hpp"

namespace vox {

// One host file, whatever name it is reached by.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// A host entry as DOS sees it.
struct DosEntry {
  std::string name;  // the DOS name, code page 437, upper case
  bool directory = false;
  std::uint64_t size = 0;  // 0 for a folder
  std::time_t written = 0;
  bool readOnly = false;  // the owner may not write it
  FileId id;
};

// DOS names from a drive's root down to an entry; empty for the root itself.
using DosNames = std::vector<std::string>;

// What a call on a drive's folder gives: a value, or the host's errno.
template <typename T>
struct HostResult {
  T value{};
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// A new file being written beside the one it will replace. Nothing of the old file changes
// until `commit`, which makes the new one complete on the medium and then renames it over the
// old name in one step; a new file that is never committed leaves no trace.
class Replacement {
 public:
  Replacement() = default;
  // `temporary` is the new file's name beside the old one, or empty while it has none.
  Replacement(HostFiles& files, UniqueFd folder, FileId folderId, std::string temporary,
              std::string name, UniqueFd file, std::optional<FileId> replaced);
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) noexcept;
  ~Replacement() { discard(); }

  int fd() const { return file_.get(); }
  // 0, or the errno of the write that failed (ENOSPC when the medium took nothing).
  int write(const char* bytes, std::size_t size);
  // Appends all that the open file `source` still holds: 0, or the errno of the read or the
  // write that failed; `readFailed` tells which. `betweenParts`, when given, is called after
  // each part written and may throw to stop there.
  int appendFrom(int source, bool& readFailed, const std::function<void()>& betweenParts = {});
  bool active() const { return file_.valid(); }
  // Whether two new files will replace the same entry.
  bool sameTarget(const Replacement& other) const {
    return folderId_ == other.folderId_ && name_ == other.name_;
  }
  // The file it replaces, when there was one.
  const std::optional<FileId>& replaced() const { return replaced_; }
  // 0, or the errno of the step that failed (the new file is then discarded).
  int commit();
  void discard();

 private:
  HostFiles* files_ = nullptr;
  UniqueFd folder_;
  FileId folderId_;
  std::string temporary_;
  std::string name_;
  UniqueFd file_;
  std::optional<FileId> replaced_;
};

// Where a copy of one file stopped, and why.
struct CopyFailure {
  enum class Step { kOpenSource, kReadSource, kWriteTarget };
  Step step;
  int error;
};

class DriveFolder;

// Copies a file's bytes as they are, from one drive's folder to another's (or the same). The
// target is replaced only by a complete copy: whatever fails on the way, an older file of that
// name stays as it was. A new target gets the source's permissions, less the umask, so that
// a private file is not copied into one that others may read. `betweenParts`, when given, is
// called after each part copied; what it throws (the program told to end) stops the copy
// there, with the same guarantee.
std::optional<CopyFailure> CopyFile(DriveFolder& from, const DosNames& source, DriveFolder& to,
                                    const DosNames& target,
                                    const std::function<void()>& betweenParts = {});

// The host folder of one DOS drive, and the only code that touches it. It is opened once, when
// the drive is made, and that descriptor is the drive for the whole run: the folder is never
// opened again by its name, so that a folder renamed, or a link put in its place, while the
// program runs changes nothing (a renamed folder is still the drive). Only a folder that was
// missing at the start is looked for again, until it is there, as a drive waits for its disk.
// Everything below it is reached relative to that descriptor, through `openBeneath`, so
// that the kernel, not a check of path strings, keeps DOS inside the drive: a link that leads
// out, or dangles, is neither listed nor followed, for reading as for writing, also when it
// is swapped in between two steps. A disk mounted on a folder inside the drive is followed, as
// any folder is. DOS names are found whatever the case of their host names.
class DriveFolder {
 public:
  DriveFolder(HostFiles& files, std::filesystem::path hostFolder);

  // Whether the folder is open and still there (a drive whose folder is missing, or was
  // removed, is not ready).
  bool ready();

  // The entry at `path`, or nothing when DOS cannot see one there.
  std::optional<DosEntry> find(const DosNames& path);
  // The entries of a folder that DOS can see, sorted by name; nothing when it is no folder.
  std::optional<std::vector<DosEntry>> list(const DosNames& folder);

  // An existing file opened for reading.
  HostResult<UniqueFd> openInput(const DosNames& file);
  // A new file that will replace the one at `file` (or be created there) when committed. With
  // `keepContent` it starts as a copy of the old file, for appending. It keeps the old file's
  // permissions; where there was none it gets `newMode`, less the process's umask.
  HostResult<Replacement> replace(const DosNames& file, bool keepContent = false,
                                  mode_t newMode = 0666);
  int makeDirectory(const DosNames& path);
  // Removes a file (a link is removed, not what it leads to).
  int remove(const DosNames& file);
  // An existing folder opened, for a program started in it.
  HostResult<UniqueFd> openFolder(const DosNames& folder);

 private:
  // Where a DOS path lies on the host: its folder, open, and the host name in it.
  struct Place {
    UniqueFd folder;
    std::string relativeFolder;  // host path of the folder below the root
    std::string hostName;        // the existing entry's, or the name a new one gets
    std::optional<DosEntry> entry;
    bool unusable = false;  // no entry, but a host entry DOS cannot use holds the name
  };

  int root();
  // The place of `path`, whose folders must exist; errno ENOENT when one does not.
  HostResult<Place> place(const DosNames& path);
  // The host entries of an open folder that DOS can see, sorted by DOS name.
  std::vector<DosEntry> visible(int folder, const std::string& relativeFolder);
  // The host path below the root of an existing folder ("" for the root); errno ENOTDIR when
  // DOS sees no folder there.
  HostResult<std::string> folderPath(const DosNames& folder);
  std::optional<DosEntry> describe(int folder, const std::string& relativeFolder,
                                   const std::string& hostName);
  // Follows links at the end of a place until it names a file or nothing; errno EXDEV when
  // a link leads out or dangles.
  int followToFile(Place& where);

  HostFiles& files_;
  std::filesystem::path hostFolder_;
  UniqueFd root_;
};

}  // namespace vox
