/*
 * Implements the host calls on POSIX, retrying open, read and write while they are interrupted,
 * and returns every failure as a negative errno. DosErrorOf turns that errno back into a BASIC
 * error number, and the result depends on which kind of call failed.
 */
#include "console/host_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/errors.hpp"

namespace vox {
namespace {

template <typename T>
T OrErrno(T result) {
  // errno is read right after the failing call; an open that fails with ENOENT returns -ENOENT.
  return result < 0 ? static_cast<T>(-errno) : result;
}

int ErrorNumber(int hostErrno, HostCall call) {
  switch (hostErrno) {
    case ENOENT:
      // A missing file means "File not found" only when reading or deleting it; when creating one,
      // the folder is what is missing.
      return call == HostCall::kOpenInput || call == HostCall::kDelete ? err::kFileNotFound
                                                                       : err::kPathNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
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
      // EIO while writing or closing means the data may not have reached the device, so it is
      // reported as a device fault.
      return call == HostCall::kWrite || call == HostCall::kClose ? err::kDeviceFault
                                                                  : err::kDeviceIoError;
    default:
      return err::kDeviceIoError;
  }
}

}  // namespace

int PosixFiles::open(const std::string& path, int flags) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts; the mode 0666
    // matters only when the flags create the file, and the umask then reduces it.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return OrErrno(fd);
}

ssize_t PosixFiles::read(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return OrErrno(n);
}

ssize_t PosixFiles::write(int fd, const void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return OrErrno(n);
}

int PosixFiles::close(int fd) { return OrErrno(::close(fd)); }

int PosixFiles::unlink(const std::string& path) { return OrErrno(::unlink(path.c_str())); }

int DosErrorOf(int hostErrno, HostCall call) {
  const int number = ErrorNumber(hostErrno, call);
  // Opening for input fails as "File not found" unless access or the path was the cause.
  if (call == HostCall::kOpenInput && number != err::kPermissionDenied &&
      number != err::kPathFileAccessError && number != err::kPathNotFound) {
    // For example, ENAMETOOLONG on an input open maps first to "Bad file name", and then to "File
    // not found".
    return err::kFileNotFound;
  }
  return number;
}

}  // namespace vox
