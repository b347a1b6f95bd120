#include "console/dos/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#define VOXPREP_HAVE_OPENAT2 1
#endif

#include "console/dos/unique_fd.hpp"
#include "console/screen/errors.hpp"

namespace vox {
namespace {

// How many links one open follows before it gives up, as the kernel does.
constexpr int kMaxLinks = 40;

template <typename T>
T OrErrno(T result) {
  return result < 0 ? static_cast<T>(-errno) : result;
}

template <typename Call>
auto Retrying(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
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

std::string ReadLink(int folder, const std::string& name, int& error) {
  std::vector<char> target(256);
  for (;;) {
    const ssize_t n = readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n < 0) {
      error = errno;
      return {};
    }
    if (static_cast<std::size_t>(n) < target.size()) return std::string(target.data(), n);
    target.resize(target.size() * 2);
  }
}

// The portable way: every component opened on its own with O_NOFOLLOW below the one before,
// links read and followed by hand with their ".." kept inside the folder. A link swapped in
// between the look and the open makes the open fail; it is never followed.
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
      int error = 0;
      const std::string target = ReadLink(at, name, error);
      if (error != 0) return -error;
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
  return OrErrno(
      Retrying([&] { return ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); }));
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

}  // namespace

int PosixFiles::openBeneath(int folder, const std::string& relative, int flags, mode_t mode) {
#ifdef VOXPREP_HAVE_OPENAT2
  if (confinement_ == Confinement::kKernel) {
    const int fd = OpenByKernel(folder, relative, flags, mode);
    // A kernel without openat2, or a container whose filter refuses it: the walk is as
    // confined, only slower.
    if (fd == -ENOSYS) confinement_ = Confinement::kWalk;
    if (fd != -ENOSYS && fd != -EPERM) return fd;
  }
#endif
  return OpenByWalk(folder, relative, flags, mode);
}

int PosixFiles::openUnnamed(int folder, mode_t mode) {
#if defined(O_TMPFILE) && defined(__linux__)
  // The name is given through /proc; without it the file could never be named.
  if (::access("/proc/self/fd", X_OK) != 0) return -EOPNOTSUPP;
  const int fd =
      Retrying([&] { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
  if (fd >= 0) return fd;
  // EISDIR and EINVAL: a kernel or file system without unnamed files.
  return errno == EISDIR || errno == EINVAL ? -EOPNOTSUPP : -errno;
#else
  (void)folder;
  (void)mode;
  return -EOPNOTSUPP;
#endif
}

int PosixFiles::linkUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return OrErrno(::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW));
}

ssize_t PosixFiles::read(int fd, void* buffer, std::size_t size) {
  return OrErrno(Retrying([&] { return ::read(fd, buffer, size); }));
}

ssize_t PosixFiles::write(int fd, const void* buffer, std::size_t size) {
  return OrErrno(Retrying([&] { return ::write(fd, buffer, size); }));
}

int PosixFiles::sync(int fd) {
  return OrErrno(Retrying([&] { return ::fsync(fd); }));
}

int PosixFiles::close(int fd) { return OrErrno(::close(fd)); }

int PosixFiles::makeDirectory(int folder, const std::string& name) {
  return OrErrno(::mkdirat(folder, name.c_str(), 0777));
}

int PosixFiles::rename(int folder, const std::string& from, const std::string& to) {
  return OrErrno(::renameat(folder, from.c_str(), folder, to.c_str()));
}

int PosixFiles::unlink(int folder, const std::string& name) {
  return OrErrno(::unlinkat(folder, name.c_str(), 0));
}

namespace {

int ErrorNumber(int hostErrno, HostCall call) {
  switch (hostErrno) {
    case ENOENT:
      return call == HostCall::kOpenInput || call == HostCall::kDelete ? err::kFileNotFound
                                                                       : err::kPathNotFound;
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
      return err::kPermissionDenied;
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
    case ENOMEDIUM:
      return err::kDiskNotReady;
    case EMEDIUMTYPE:
      return err::kDiskMediaError;
    case EIO:
      return call == HostCall::kWrite || call == HostCall::kClose ? err::kDeviceFault
                                                                  : err::kDeviceIoError;
    default:
      return err::kDeviceIoError;
  }
}

}  // namespace

int DosErrorOf(int hostErrno, HostCall call) {
  const int number = ErrorNumber(hostErrno, call);
  // Opening for input fails as "File not found" unless access or the path was the cause.
  if (call == HostCall::kOpenInput && number != err::kPermissionDenied &&
      number != err::kPathFileAccessError && number != err::kPathNotFound) {
    return err::kFileNotFound;
  }
  return number;
}

}  // namespace vox
