#include "console/terminal/tty/signals.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vox {
namespace {

// What the handlers may touch. Signal handlers can reach nothing else, so these few values
// are the one place of process-wide state; they are set before the handlers are installed.
int gWriteFd = -1;
RestoreOnSignal gRestore;
volatile sig_atomic_t gLentTo = 0;
volatile sig_atomic_t gKeysPushed = 0;

constexpr int kPiped[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};
// Signals whose default does not end the process, and those that cannot be caught.
constexpr int kLeftAlone[] = {SIGKILL, SIGSTOP, SIGCHLD, SIGURG, SIGTTIN, SIGTTOU};

// How long a process group that has the terminal on loan is given to end after a signal.
constexpr int kLentGroupGraceMs = 500;

bool In(int signo, const int* first, const int* last) {
  for (const int* s = first; s != last; ++s) {
    if (*s == signo) return true;
  }
  return false;
}

template <std::size_t N>
bool In(int signo, const int (&list)[N]) {
  return In(signo, list, list + N);
}

void ToPipe(int signo) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] ssize_t n = write(gWriteFd, &byte, 1);
  errno = saved;
}

void PassOnToLentGroup(int signo) {
  const pid_t group = gLentTo;
  if (group <= 0) return;
  kill(-group, signo);
  const timespec tick{0, 10 * 1000 * 1000};
  for (int waited = 0; waited < kLentGroupGraceMs; waited += 10) {
    int status = 0;
    if (waitpid(group, &status, WNOHANG) != 0) return;  // gone (or not ours to wait for)
    nanosleep(&tick, nullptr);
  }
}

void PutTerminalBack() {
  if (gRestore.modesFd >= 0 && gRestore.modes) {
    // TCSANOW: a terminal that takes no output must not hold the modes back.
    tcsetattr(gRestore.modesFd, TCSANOW, &*gRestore.modes);
    tcflush(gRestore.modesFd, TCIFLUSH);
  }
  // Without waiting: a terminal that takes nothing gets nothing.
  if (gRestore.flagsFd >= 0) fcntl(gRestore.flagsFd, F_SETFL, gRestore.flags | O_NONBLOCK);
  if (gRestore.screenFd >= 0 && gKeysPushed) {
    [[maybe_unused]] ssize_t n =
        write(gRestore.screenFd, gRestore.pushedResetBytes, std::strlen(gRestore.pushedResetBytes));
  }
  if (gRestore.screenFd >= 0) {
    [[maybe_unused]] ssize_t n =
        write(gRestore.screenFd, gRestore.resetBytes, std::strlen(gRestore.resetBytes));
  }
  if (gRestore.flagsFd >= 0) fcntl(gRestore.flagsFd, F_SETFL, gRestore.flags);
}

// Raises `signo` at its default action, unblocked: the process ends as that signal ends it.
// Async-signal-safe, for the handlers too.
void RaiseAtDefault(int signo) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signo);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(signo);
}

void EndNow(int signo) {
  PassOnToLentGroup(signo);
  PutTerminalBack();
  RaiseAtDefault(signo);
}

void Install(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, nullptr);
}

}  // namespace

SignalPipe::SignalPipe(const RestoreOnSignal& restore) {
  int fds[2];
  if (pipe(fds) == 0) {
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    readFd_ = fds[0];
    gWriteFd = fds[1];
  }
  gRestore = restore;
  for (int signo = 1; signo < NSIG; ++signo) {
    if (In(signo, kLeftAlone)) continue;
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) != 0) continue;  // reserved by the C library
    if (old.sa_handler == SIG_IGN) continue;             // ignored by whoever started us
    previous_[static_cast<std::size_t>(signo)] = old;
    if (In(signo, kIgnored)) {
      Install(signo, SIG_IGN);
    } else if (In(signo, kPiped)) {
      Install(signo, ToPipe);
    } else {
      Install(signo, EndNow);
    }
  }
}

SignalPipe::~SignalPipe() {
  for (int signo = 1; signo < NSIG; ++signo) {
    if (const auto& old = previous_[static_cast<std::size_t>(signo)]) {
      sigaction(signo, &*old, nullptr);
    }
  }
  if (readFd_ >= 0) close(readFd_);
  if (gWriteFd >= 0) close(gWriteFd);
  gWriteFd = -1;
  gRestore = RestoreOnSignal{};
  gLentTo = 0;
  gKeysPushed = 0;
}

int SignalPipe::take() {
  unsigned char byte = 0;
  return read(readFd_, &byte, 1) == 1 ? byte : 0;
}

void SignalPipe::put(int signo) { ToPipe(signo); }

bool SignalPipe::EndsProgram(int signo) {
  return signo == SIGTERM || signo == SIGHUP || signo == SIGINT || signo == SIGQUIT;
}

void SignalPipe::SetLentTo(int processGroup) { gLentTo = processGroup; }

void SignalPipe::SetKeysPushed(bool pushed) { gKeysPushed = pushed ? 1 : 0; }

void EndBySignal(int signo) {
  RaiseAtDefault(signo);
  _exit(128 + signo);  // a signal whose default is not to end: the status it would give
}

void SignalPipe::StopSelf() {
  struct sigaction old {};
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  raise(SIGTSTP);
  // Execution goes on here after SIGCONT.
  sigaction(SIGTSTP, &old, nullptr);
}

}  // namespace vox
