/*
 * Turns signals into bytes on a self-pipe and puts the terminal back on a crash. The constructor
 * makes a nonblocking, close-on-exec pipe and keeps its write end, the mode and screen descriptors
 * and the saved modes in file-scope globals, since handlers can reach nothing else. Ending, window
 * and stop signals go to Forward, and faults go to Crash. take() reads one byte per signal and
 * returns 0 when the pipe is empty. The destructor restores the default actions and closes the
 * pipe.
 */
#include "console/tty/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vox {
namespace {

// What the handlers may touch. Signal handlers can reach nothing else, so these few values
// are the one place of process-wide state; they are set once when the terminal opens.
int gWriteFd = -1;
int gModesFd = -1;
int gScreenFd = -1;
bool gHaveRestore = false;
termios gRestore{};
const char* gResetBytes = "";

constexpr int kForwardedSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void Forward(int signo) {
  // errno is restored so the interrupted code does not see the write's error.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] ssize_t n = write(gWriteFd, &byte, 1);
  errno = saved;
}

void Crash(int signo) {
  if (gScreenFd >= 0) {
    [[maybe_unused]] ssize_t n = write(gScreenFd, gResetBytes, std::strlen(gResetBytes));
  }
  if (gModesFd >= 0 && gHaveRestore) tcsetattr(gModesFd, TCSAFLUSH, &gRestore);
  // With the default action back, raise ends the process the usual way instead of entering Crash
  // again.
  signal(signo, SIG_DFL);
  raise(signo);
}

void Install(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, nullptr);
}

}  // namespace

SignalPipe::SignalPipe(int modesFd, const std::optional<termios>& restore, int screenFd,
                       const char* resetBytes) {
  int fds[2];
  if (pipe(fds) == 0) {
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    readFd_ = fds[0];
    gWriteFd = fds[1];
  }
  gModesFd = modesFd;
  gScreenFd = screenFd;
  gHaveRestore = restore.has_value();
  if (restore) gRestore = *restore;
  gResetBytes = resetBytes;
  for (int signo : kForwardedSignals) Install(signo, Forward);
  for (int signo : kCrashSignals) Install(signo, Crash);
}

SignalPipe::~SignalPipe() {
  for (int signo : kForwardedSignals) signal(signo, SIG_DFL);
  for (int signo : kCrashSignals) signal(signo, SIG_DFL);
  if (readFd_ >= 0) close(readFd_);
  if (gWriteFd >= 0) close(gWriteFd);
  gWriteFd = gModesFd = gScreenFd = -1;
  gHaveRestore = false;
}

int SignalPipe::take() {
  unsigned char byte = 0;
  return read(readFd_, &byte, 1) == 1 ? byte : 0;
}

void SignalPipe::stopSelf() {
  // Under the default action raise stops the process; putting Forward back afterwards lets the
  // next Ctrl+Z reach the pipe again.
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Execution goes on here after SIGCONT.
  Install(SIGTSTP, Forward);
}

}  // namespace vox
