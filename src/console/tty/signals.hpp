#pragma once

#include <termios.h>

#include <optional>

namespace vox {

// The process's signal handling while the terminal is in raw mode. Handlers do only
// async-signal-safe work: ending and window signals are written to a self-pipe that the
// terminal's wait reads; crash signals put the terminal back, then take their default action.
class SignalPipe {
 public:
  // Installs the handlers; `restore` is the terminal state a crash puts back on `modesFd`, and
  // `resetBytes` what it writes to `screenFd` first (shown cursor, plain colours); -1 for either
  // descriptor when it is not a terminal. One at a time.
  SignalPipe(int modesFd, const std::optional<termios>& restore, int screenFd,
             const char* resetBytes);
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The descriptor to wait on; readable when a signal has come.
  int fd() const { return readFd_; }
  // The next signal that came, or 0 when none is waiting.
  int take();
  // Stops this process as SIGTSTP would, once the caller has put the terminal back.
  static void stopSelf();

 private:
  int readFd_ = -1;
};

}  // namespace vox
