#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "console/dos/unique_fd.hpp"
#include "console/screen/errors.hpp"

namespace vox {

// One host file, whatever name it is reached by.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What the host says an entry is, as much of it as the drives use.
struct HostStatus {
  enum class Kind { kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;  // of a file
  std::time_t written = 0;
  unsigned permissions = 0;  // the host's permission bits, set-ID and sticky bits included
  unsigned owner = 0;
  unsigned group = 0;
  std::uint64_t links = 0;  // the names it has; 0 once the last one is removed
  FileId id;
};

// How a path below an open folder is opened.
enum class OpenFor {
  kFolder,  // a folder, to reach or to list what is in it
  kLook,    // any entry, only to learn what it is, even one this user may not read
  kRead,    // an existing ordinary file, for reading; anything else (a folder, a pipe or a
            // device swapped in for a file) is refused without waiting on it
  kCreate,  // a new file for writing, which must not exist yet
};

// How a path below a drive's folder is opened so that it cannot lead out of that folder.
enum class Confinement {
  kKernel,  // openat2 with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS, falling back to kWalk
            // where the kernel lacks it
  kWalk,    // one component at a time with O_NOFOLLOW, links followed by hand
};

// The door to the host's files: every call that the DOS file layer makes on them is one of
// these, so that a test can stand in for the host, make any call fail or change the folder
// between two calls. Each gives what it made, or the DosFault that the host's errno becomes
// here, by one table (FaultOf); the errno itself is kept in the fault only for the report.
// Names are host names; "folder" is an open folder, and nothing reaches above it.
class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // A drive's folder, by its host path: the only path ever opened by name.
  virtual DosResult<UniqueFd> openFolder(const std::filesystem::path& hostFolder) = 0;
  // Opens `relative` (host names joined by '/', "" for the folder itself) below `folder`.
  // Links are followed only while they stay below it: one that leads out, or an absolute one,
  // fails (Path/File access error); "/proc"-style magic links are never followed. `permissions`
  // are those of a new file, less the process's umask.
  virtual DosResult<UniqueFd> openBeneath(int folder, const std::string& relative, OpenFor how,
                                          unsigned permissions = 0) = 0;
  // A new file in `folder` that has no name yet, so that nothing is left behind if the program
  // dies before it is complete. No descriptor and no fault where the host cannot make one (or
  // could not give it a name later).
  virtual DosResult<UniqueFd> openUnnamed(int folder, unsigned permissions) = 0;
  // Gives a file made by openUnnamed the name `name` in `folder`; a name already taken is
  // kFileAlreadyExists.
  virtual DosFault linkUnnamed(int file, int folder, const std::string& name) = 0;

  // The bytes read, 0 at the end of the file.
  virtual DosResult<std::size_t> read(int file, char* buffer, std::size_t size) = 0;
  // The bytes the medium took, perhaps fewer than given.
  virtual DosResult<std::size_t> write(int file, const char* bytes, std::size_t size) = 0;
  // Waits until what was written is on the medium.
  virtual DosFault sync(int file) = 0;
  virtual DosFault close(UniqueFd file) = 0;

  virtual DosResult<HostStatus> status(int file) = 0;
  // The entry `name` itself, a link as a link.
  virtual DosResult<HostStatus> statusAt(int folder, const std::string& name) = 0;
  virtual DosResult<std::string> readLink(int folder, const std::string& name) = 0;
  // The names in a folder, "." and ".." left out, in the host's order.
  virtual DosResult<std::vector<std::string>> names(int folder) = 0;
  // Whether this user may write the entry `name` (no fault), by the host's own rules.
  virtual DosFault mayWrite(int folder, const std::string& name) = 0;

  virtual DosFault setOwner(int file, unsigned owner, unsigned group) = 0;
  virtual DosFault setPermissions(int file, unsigned permissions) = 0;
  // Marks an open file as in use by this program for as long as it is open, also to other
  // runs; Permission denied when another holds the mark. It never waits.
  virtual DosFault lock(int file) = 0;

  // These take one name in an open folder; none of them follows a link.
  virtual DosFault makeDirectory(int folder, const std::string& name) = 0;
  virtual DosFault rename(int folder, const std::string& from, const std::string& to) = 0;
  virtual DosFault unlink(int folder, const std::string& name) = 0;
};

// The door on a POSIX host.
class PosixFiles final : public HostFiles {
 public:
  explicit PosixFiles(Confinement confinement = Confinement::kKernel) : confinement_(confinement) {}

  DosResult<UniqueFd> openFolder(const std::filesystem::path& hostFolder) override;
  DosResult<UniqueFd> openBeneath(int folder, const std::string& relative, OpenFor how,
                                  unsigned permissions) override;
  DosResult<UniqueFd> openUnnamed(int folder, unsigned permissions) override;
  DosFault linkUnnamed(int file, int folder, const std::string& name) override;
  DosResult<std::size_t> read(int file, char* buffer, std::size_t size) override;
  DosResult<std::size_t> write(int file, const char* bytes, std::size_t size) override;
  DosFault sync(int file) override;
  DosFault close(UniqueFd file) override;
  DosResult<HostStatus> status(int file) override;
  DosResult<HostStatus> statusAt(int folder, const std::string& name) override;
  DosResult<std::string> readLink(int folder, const std::string& name) override;
  DosResult<std::vector<std::string>> names(int folder) override;
  DosFault mayWrite(int folder, const std::string& name) override;
  DosFault setOwner(int file, unsigned owner, unsigned group) override;
  DosFault setPermissions(int file, unsigned permissions) override;
  DosFault lock(int file) override;
  DosFault makeDirectory(int folder, const std::string& name) override;
  DosFault rename(int folder, const std::string& from, const std::string& to) override;
  DosFault unlink(int folder, const std::string& name) override;

  Confinement confinement() const { return confinement_; }

 private:
  Confinement confinement_;
};

// What a failed host call was doing: the same errno means different things. A call that stores
// what was written (write, sync, close, link, rename) fails with EIO as a "Device fault"; any
// other as a "Device I/O error".
enum class HostWork { kReading, kStoring };

// The door's one table: the fault of a host errno (a positive number).
DosFault FaultOf(int hostErrno, HostWork work);

// `path` made absolute against the process's current folder, as the user would name it.
std::filesystem::path AbsoluteHostPath(const std::filesystem::path& path);

}  // namespace vox
