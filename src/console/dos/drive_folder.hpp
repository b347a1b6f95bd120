#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/dos/host_files.hpp"
#include "console/dos/replacement.hpp"
#include "console/dos/unique_fd.hpp"
#include "console/screen/errors.hpp"

namespace vox {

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

// An existing file opened for reading.
struct InputFile {
  UniqueFd fd;
  FileId id;
  unsigned permissions = 0;  // the host's
  std::string hostPath;      // absolute, for the report
};

// The host folder of one DOS drive (drive_folder.cpp walks it; replacement.cpp makes the new
// files that replace its files). It is opened once, when the drive is made, and that
// descriptor is the drive for the whole run: the folder is never opened again by its name, so
// that a folder renamed, or a link put in its place, while the program runs changes nothing
// (a renamed folder is still the drive). Only a folder that was missing at the start is
// looked for again, until it is there, as a drive waits for its disk. Everything below it is
// reached relative to that descriptor, through HostFiles::openBeneath, so that the kernel, not
// a check of path strings, keeps DOS inside the drive: a link that leads out, or dangles, is
// neither listed nor followed, for reading as for writing, also when it is swapped in between
// two steps. A disk mounted on a folder inside the drive is followed, as any folder is. DOS
// names are found whatever the case of their host names. Every fault names the host path it
// concerned.
class DriveFolder {
 public:
  DriveFolder(HostFiles& files, std::filesystem::path hostFolder);

  // Whether the folder is open and still there (a drive whose folder is missing, or was
  // removed, is not ready).
  bool ready();

  // The entry at `path`, or nothing when DOS sees none there (or the host cannot tell).
  std::optional<DosEntry> find(const DosNames& path);
  // The entries of a folder that DOS can see, sorted by name.
  DosResult<std::vector<DosEntry>> list(const DosNames& folder);

  DosResult<InputFile> openInput(const DosNames& file);
  // A new file that will replace the one at `file` (or be created there) when committed. With
  // `keepContent` it starts as a copy of the old file, for appending. It keeps the old file's
  // permissions; where there was none it gets `newPermissions`, less the process's umask. The
  // first new file in a folder in a run clears that folder of what killed runs left there.
  DosResult<Replacement> replace(const DosNames& file, bool keepContent = false,
                                 unsigned newPermissions = 0666);
  DosFault makeDirectory(const DosNames& path);
  // Removes a file (a link is removed, not what it leads to).
  DosFault remove(const DosNames& file);
  // An existing folder opened, for a program started in it.
  DosResult<UniqueFd> openFolder(const DosNames& folder);

 private:
  // Where a DOS path lies on the host: its folder, open, and the host name in it.
  struct Place {
    UniqueFd folder;
    std::string relativeFolder;  // host path of the folder below the root
    std::string hostName;        // the existing entry's, or the name a new one gets
    std::optional<DosEntry> entry;
    bool unusable = false;  // no entry, but a host entry DOS cannot use holds the name
  };

  // The drive's folder; Disk not ready when it is missing.
  DosResult<int> root();
  // The place of `path`, whose folders must exist (Path not found when one does not).
  DosResult<Place> place(const DosNames& path);
  // The host entries of an open folder that DOS can see, sorted by DOS name.
  DosResult<std::vector<DosEntry>> visible(int folder, const std::string& relativeFolder);
  // The host path below the root of an existing folder ("" for the root).
  DosResult<std::string> folderPath(const DosNames& folder);
  // An existing folder opened beneath the drive's root, with its host path below the root.
  struct OpenedFolder {
    UniqueFd fd;
    std::string relative;
  };
  DosResult<OpenedFolder> openBeneathRoot(const DosNames& folder);
  // The entry DOS sees under `hostName`, nothing when it sees none there; a fault only when
  // the host cannot tell.
  DosResult<std::optional<DosEntry>> describe(int folder, const std::string& relativeFolder,
                                              const std::string& hostName);
  // Follows links at the end of a place until it names a file or nothing; a link that leads
  // out or dangles is a Path/File access error.
  DosFault followToFile(Place& where);
  // A new file in an open folder, beside the entry `hostName` that it will replace.
  struct NewFile {
    UniqueFd file;
    std::string temporary;  // its hidden name meanwhile; empty for an unnamed one
  };
  DosResult<NewFile> createBeside(int folder, const std::string& hostName, unsigned permissions);
  // Clears an open folder of leftovers, once in a run.
  void sweep(int folder, const FileId& id);

  // The host path below the root of `name` in the folder `relativeFolder`.
  static std::string join(const std::string& relativeFolder, const std::string& name);
  // The entry DOS sees for a host entry of that status.
  static DosEntry entryOf(std::string dosName, const HostStatus& status);
  // What was not found on the way to an entry was its path.
  static DosFault onTheWay(DosFault fault);
  // The absolute host path of a path below the root.
  std::string hostPath(const std::string& relative) const;
  // The host path below the root of `path` from its component `from` on, below the folder
  // `relativeFolder` that holds that component: the names that the missing ones would get.
  static std::string below(const std::string& relativeFolder, const DosNames& path,
                           std::size_t from);
  // A fault with the host path it concerned.
  DosFault at(DosFault fault, const std::string& relative) const;
  // A fault of the drive's own, with the errno the host would have given for it.
  DosFault refused(int number, int hostErrno, const std::string& relative) const;

  HostFiles& files_;
  std::filesystem::path hostFolder_;
  UniqueFd root_;
  std::vector<FileId> swept_;  // the folders cleared of leftovers
};

}  // namespace vox
