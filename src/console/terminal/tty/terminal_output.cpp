/*
 * Writes the program's output so that write itself never blocks. OwnNonblockingDescriptor tries to
 * reopen the same terminal or pipe with O_NONBLOCK. Failing that, the constructor arranges to
 * toggle O_NONBLOCK on the shared descriptor around each write. write() drives writeSome, which
 * loops over writeOnce and, when asked to wait, polls the output together with the signal
 * descriptor. Once a write breaks or fails, gone_ makes every later call report the same end
 * without writing.
 */
#include "console/terminal/tty/terminal_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vox {
namespace {

// A second open of the same terminal or pipe with O_NONBLOCK: its own file description, so
// that the flag stays ours. Nothing (-1) for other files, which never block, and where the
// host cannot name the output.
int OwnNonblockingDescriptor(int fd) {
  struct stat shared {};
  if (fstat(fd, &shared) != 0) return -1;
  std::string path;
  if (isatty(fd) == 1) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) != 0) return -1;
    path = name;
  } else if (S_ISFIFO(shared.st_mode)) {
    path = "/proc/self/fd/" + std::to_string(fd);  // Linux names a pipe this way
  } else {
    return -1;
  }
  const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat mine {};
  // The reopened path must name the same object as fd (same device, inode and rdev); otherwise the
  // new descriptor is closed and the shared one is used instead.
  if (fstat(own, &mine) != 0 || mine.st_dev != shared.st_dev || mine.st_ino != shared.st_ino ||
      mine.st_rdev != shared.st_rdev) {
    close(own);
    return -1;
  }
  return own;
}

}  // namespace

TerminalOutput::TerminalOutput(int fd) : fd_(fd), own_(OwnNonblockingDescriptor(fd)) {
  const int flags = fcntl(fd, F_GETFL);
  flags_ = flags < 0 ? 0 : flags;
  struct stat st {};
  const bool regularFile = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Toggling happens only when there is no descriptor of our own, the output is not a regular
  // file, the flags could be read and O_NONBLOCK is not already set.
  toggle_ = own_ < 0 && !regularFile && flags >= 0 && (flags & O_NONBLOCK) == 0;
}

TerminalOutput::~TerminalOutput() {
  if (own_ >= 0) close(own_);
}

long TerminalOutput::writeOnce(std::string_view bytes) {
  if (own_ >= 0) return ::write(own_, bytes.data(), bytes.size());
  if (toggle_) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  const long n = ::write(fd_, bytes.data(), bytes.size());
  // errno is saved because the restoring fcntl may overwrite it, and writeSome reads it to pick
  // the Result.
  const int saved = errno;
  if (toggle_) fcntl(fd_, F_SETFL, flags_);
  errno = saved;
  return n;
}

TerminalOutput::Result TerminalOutput::write(std::string_view& rest, int signalFd, bool wait) {
  // A failure leaves error_ nonzero, while a break leaves it 0, so the same Result is given back
  // on each later call.
  if (gone_) return error_ != 0 ? Result::kFailed : Result::kBroken;
  const Result result = writeSome(rest, signalFd, wait);
  gone_ = result == Result::kBroken || result == Result::kFailed;
  return result;
}

TerminalOutput::Result TerminalOutput::writeSome(std::string_view& rest, int signalFd, bool wait) {
  while (!rest.empty()) {
    const long n = writeOnce(rest);
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // EINTR retries the same write. EAGAIN or EWOULDBLOCK falls through to the wait below.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return Result::kBroken;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error_ = errno;
      return Result::kFailed;
    }
    if (n == 0) {
      error_ = EIO;
      return Result::kFailed;
    }
    if (!wait) return Result::kBlocked;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {signalFd, POLLIN, 0}};
    if (poll(fds, signalFd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
      error_ = errno;
      return Result::kFailed;
    }
    // The signal is checked after poll returns, so room and a signal arriving together still end
    // the wait with kSignal.
    if (signalFd >= 0 && (fds[1].revents & POLLIN)) return Result::kSignal;
    // Room, or an error that the next write reports.
  }
  return Result::kWritten;
}

}  // namespace vox
