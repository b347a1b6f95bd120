// The door: every call that the DOS file layer makes on the host's files, and the one table
// that turns the host's errno into a DOS error number.
#include "console/dos/host_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#define VOXPREP_HAVE_OPENAT2 1
#endif

namespace vox {
namespace {

// How many links one open follows before it gives up, as the kernel does.
constexpr int kMaxLinks = 40;

template <typename Call>
auto Retrying(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

DosFault Reading(int hostErrno) { return FaultOf(hostErrno, HostWork::kReading); }
DosFault Storing(int hostErrno) { return FaultOf(hostErrno, HostWork::kStoring); }

// The fault of a call that reads, or nothing when it succeeded (0 or more).
DosFault ReadingUnless(int result) { return result < 0 ? Reading(errno) : DosFault{}; }
DosFault StoringUnless(int result) { return result < 0 ? Storing(errno) : DosFault{}; }

HostStatus StatusOf(const struct stat& info) {
  HostStatus status;
  status.kind = S_ISREG(info.st_mode)   ? HostStatus::Kind::kFile
                : S_ISDIR(info.st_mode) ? HostStatus::Kind::kFolder
                : S_ISLNK(info.st_mode) ? HostStatus::Kind::kLink
                                        : HostStatus::Kind::kOther;
  status.size =
      status.kind == HostStatus::Kind::kFile ? static_cast<std::uint64_t>(info.st_size) : 0;
  status.written = info.st_mtime;
  status.permissions = static_cast<unsigned>(info.st_mode & 07777);
  status.owner = static_cast<unsigned>(info.st_uid);
  status.group = static_cast<unsigned>(info.st_gid);
  status.links = static_cast<std::uint64_t>(info.st_nlink);
  status.id =
      FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return status;
}

int FlagsFor(OpenFor how) {
  switch (how) {
    case OpenFor::kFolder:
      return O_RDONLY | O_DIRECTORY;
    case OpenFor::kLook:
#ifdef O_PATH
      return O_PATH;  // enough to learn what an entry is, even without access
#else
      return O_RDONLY | O_NONBLOCK;
#endif
    case OpenFor::kRead:
      // Not blocking, so that a pipe swapped in for the file cannot hold the program.
      return O_RDONLY | O_NONBLOCK;
    case OpenFor::kCreate:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

std::deque<std::string> SplitNames(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The target of a link, or -errno.
int ReadLinkInto(int folder, const std::string& name, std::string& target) {
  target.assign(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n < 0) return -errno;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

// The portable way: every component opened on its own with O_NOFOLLOW below the one before,
// links read and followed by hand with their ".." kept inside the folder. A link swapped in
// between the look and the open makes the open fail; it is never followed. A descriptor, or
// -errno.
int OpenByWalk(int folder, const std::string& relative, int flags, mode_t mode) {
  std::vector<UniqueFd> folders;
  const int start =
      Retrying([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (start < 0) return -errno;
  folders.emplace_back(start);
  std::deque<std::string> names = SplitNames(relative);
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (folders.size() == 1) return -EXDEV;
      folders.pop_back();
      continue;
    }
    const int at = folders.back().get();
    const bool last = names.empty();
    struct stat info {};
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (last && errno == ENOENT && (flags & O_CREAT)) {
        names.push_front(name);
        break;
      }
      return -errno;
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) return -ELOOP;
      std::string target;
      if (const int error = ReadLinkInto(at, name, target)) return error;
      if (target.empty() || target[0] == '/') return -EXDEV;
      std::deque<std::string> more = SplitNames(target);
      // "NAME/" names a folder, as the kernel reads it: what follows must open as one.
      if (target.back() == '/') more.push_back(".");
      names.insert(names.begin(), more.begin(), more.end());
      continue;
    }
    if (last) {
      names.push_front(name);
      break;
    }
    const int next = Retrying([&] {
      return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (next < 0) return -errno;
    folders.emplace_back(next);
  }
  const int at = folders.back().get();
  const std::string name = names.empty() ? "." : names.front();
  const int fd =
      Retrying([&] { return ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); });
  return fd < 0 ? -errno : fd;
}

#ifdef VOXPREP_HAVE_OPENAT2
// The kernel's way; -ENOSYS where the kernel is older than openat2.
int OpenByKernel(int folder, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* path = relative.empty() ? "." : relative.c_str();
  long fd;
  int attempts = 0;
  do {
    fd = syscall(SYS_openat2, folder, path, &how, sizeof how);
    // EAGAIN: a rename elsewhere raced with the walk; the kernel asks to try again.
  } while (fd < 0 && (errno == EINTR || (errno == EAGAIN && ++attempts < 8)));
  return fd < 0 ? -errno : static_cast<int>(fd);
}
#endif

// A file opened for reading is an ordinary file, and reading it waits for its bytes again.
DosFault CheckReadable(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return Reading(errno);
  if (!S_ISREG(info.st_mode)) return Reading(S_ISDIR(info.st_mode) ? EISDIR : EACCES);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Reading(errno);
  return {};
}

}  // namespace

void CloseQuietly(int fd) noexcept { ::close(fd); }

DosResult<UniqueFd> PosixFiles::openFolder(const std::filesystem::path& hostFolder) {
  const int fd =
      Retrying([&] { return ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return Reading(errno);
  return UniqueFd(fd);
}

DosResult<UniqueFd> PosixFiles::openBeneath(int folder, const std::string& relative, OpenFor how,
                                            unsigned permissions) {
  const int flags = FlagsFor(how);
  const auto mode = static_cast<mode_t>(permissions);
  int fd = -ENOSYS;
#ifdef VOXPREP_HAVE_OPENAT2
  if (confinement_ == Confinement::kKernel) {
    fd = OpenByKernel(folder, relative, flags, mode);
    // A kernel without openat2, or a container whose filter refuses it: the walk is as
    // confined, only slower.
    if (fd == -ENOSYS) confinement_ = Confinement::kWalk;
    if (fd == -EPERM) fd = -ENOSYS;
  }
#endif
  if (fd == -ENOSYS) fd = OpenByWalk(folder, relative, flags, mode);
  if (fd < 0) return Reading(-fd);
  UniqueFd opened(fd);
  if (how == OpenFor::kRead) {
    if (DosFault fault = CheckReadable(fd)) return fault;
  }
  return opened;
}

DosResult<UniqueFd> PosixFiles::openUnnamed(int folder, unsigned permissions) {
#if defined(O_TMPFILE) && defined(__linux__)
  // The name is given through /proc; without it the file could never be named.
  if (::access("/proc/self/fd", X_OK) != 0) return UniqueFd();
  const int fd = Retrying([&] {
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                    static_cast<mode_t>(permissions));
  });
  if (fd >= 0) return UniqueFd(fd);
  // A kernel or file system without unnamed files.
  if (errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP) return UniqueFd();
  return Reading(errno);
#else
  (void)folder;
  (void)permissions;
  return UniqueFd();
#endif
}

DosFault PosixFiles::linkUnnamed(int file, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  return StoringUnless(::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW));
}

DosResult<std::size_t> PosixFiles::read(int file, char* buffer, std::size_t size) {
  const ssize_t n = Retrying([&] { return ::read(file, buffer, size); });
  if (n < 0) return Reading(errno);
  return static_cast<std::size_t>(n);
}

DosResult<std::size_t> PosixFiles::write(int file, const char* bytes, std::size_t size) {
  const ssize_t n = Retrying([&] { return ::write(file, bytes, size); });
  if (n < 0) return Storing(errno);
  return static_cast<std::size_t>(n);
}

DosFault PosixFiles::sync(int file) {
  return StoringUnless(Retrying([&] { return ::fsync(file); }));
}

DosFault PosixFiles::close(UniqueFd file) { return StoringUnless(::close(file.release())); }

DosResult<HostStatus> PosixFiles::status(int file) {
  struct stat info {};
  if (fstat(file, &info) != 0) return Reading(errno);
  return StatusOf(info);
}

DosResult<HostStatus> PosixFiles::statusAt(int folder, const std::string& name) {
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Reading(errno);
  return StatusOf(info);
}

DosResult<std::string> PosixFiles::readLink(int folder, const std::string& name) {
  std::string target;
  if (const int error = ReadLinkInto(folder, name, target)) return Reading(-error);
  return target;
}

DosResult<std::vector<std::string>> PosixFiles::names(int folder) {
  // A descriptor of its own, so that reading it moves nothing of the caller's.
  const int fd =
      Retrying([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return Reading(errno);
  DIR* dir = fdopendir(fd);
  if (!dir) {
    const DosFault fault = Reading(errno);
    ::close(fd);
    return fault;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  closedir(dir);
  if (error != 0) return Reading(error);
  return names;
}

DosFault PosixFiles::mayWrite(int folder, const std::string& name) {
  return ReadingUnless(faccessat(folder, name.c_str(), W_OK, AT_EACCESS));
}

DosFault PosixFiles::setOwner(int file, unsigned owner, unsigned group) {
  return ReadingUnless(fchown(file, static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

DosFault PosixFiles::setPermissions(int file, unsigned permissions) {
  return ReadingUnless(fchmod(file, static_cast<mode_t>(permissions)));
}

DosFault PosixFiles::lock(int file) {
  return ReadingUnless(Retrying([&] { return ::flock(file, LOCK_EX | LOCK_NB); }));
}

DosFault PosixFiles::makeDirectory(int folder, const std::string& name) {
  return ReadingUnless(::mkdirat(folder, name.c_str(), 0777));
}

DosFault PosixFiles::rename(int folder, const std::string& from, const std::string& to) {
  return StoringUnless(::renameat(folder, from.c_str(), folder, to.c_str()));
}

DosFault PosixFiles::unlink(int folder, const std::string& name) {
  return ReadingUnless(::unlinkat(folder, name.c_str(), 0));
}

DosFault FaultOf(int hostErrno, HostWork work) {
  const int number = [&] {
    switch (hostErrno) {
      case ENOENT:
        return err::kFileNotFound;
      case ENOTDIR:
        return err::kPathNotFound;
      case EACCES:
      case EPERM:
      case EISDIR:
      // A link that leads out of its drive, or goes round in circles: refused, never followed.
      case EXDEV:
      case ELOOP:
        return err::kPathFileAccessError;
      case EROFS:
      case ETXTBSY:
      case EBUSY:
      // Marked in use by another program.
      case EWOULDBLOCK:
        return err::kPermissionDenied;
      case EEXIST:
        return err::kFileAlreadyExists;
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        return err::kDiskFull;
      case EMFILE:
      case ENFILE:
        return err::kTooManyFiles;
      case ENAMETOOLONG:
        return err::kBadFileName;
      case ENXIO:
      case ENODEV:
#ifdef ENOMEDIUM
      case ENOMEDIUM:
#endif
        return err::kDiskNotReady;
#ifdef EMEDIUMTYPE
      case EMEDIUMTYPE:
        return err::kDiskMediaError;
#endif
      case EIO:
        return work == HostWork::kStoring ? err::kDeviceFault : err::kDeviceIoError;
      default:
        return err::kDeviceIoError;
    }
  }();
  return DosFault{number, hostErrno, {}};
}

std::filesystem::path AbsoluteHostPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

}  // namespace vox
