#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <optional>

namespace vox {

// What a signal that ends the process at once puts back first, in this order: the terminal's
// modes, then the screen's own state (shown cursor, plain colours, autowrap) written without
// waiting, then the output's file status flags.
struct RestoreOnSignal {
  int modesFd = -1;  // the terminal whose modes go back; -1: none
  std::optional<termios> modes;
  int screenFd = -1;  // a descriptor that never blocks, for the reset bytes; -1: none
  const char* resetBytes = "";
  // Written before resetBytes while SetKeysPushed(true): what undoes the keyboard modes that
  // the program pushed on the terminal's own stack, which nothing else would pop.
  const char* pushedResetBytes = "";
  int flagsFd = -1;  // the output whose status flags go back; -1: none
  int flags = 0;
};

// The process's signal handling while the terminal is in use. Handlers do only
// async-signal-safe work.
// - TERM, HUP, INT, QUIT (the orderly ends) and WINCH, TSTP, CONT are written to a self-pipe
//   that the terminal's waits read.
// - PIPE and XFSZ are ignored: a broken output or a file over the size limit is an error the
//   program reports, not a death.
// - Every other signal whose default ends the process (faults, USR1, ALRM, the real-time
//   signals, ...) is first passed on to the process group that has the terminal on loan, if
//   any, then the terminal is put back, then the signal takes its default action.
// A signal that was ignored when the process started stays ignored. One at a time.
class SignalPipe {
 public:
  explicit SignalPipe(const RestoreOnSignal& restore);
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The descriptor to wait on; readable when a signal has come.
  int fd() const { return readFd_; }
  // The next signal that came, or 0 when none is waiting.
  int take();
  // Puts a signal back, for a later wait to take.
  void put(int signo);

  // Whether a signal from the pipe asks the program to end.
  static bool EndsProgram(int signo);
  // The process group that has the terminal on loan (0: none): a signal that ends the process
  // at once is passed on to it first, and given a moment to take effect.
  static void SetLentTo(int processGroup);
  // Stops this process as SIGTSTP would, once the caller has put the terminal back.
  static void StopSelf();
  // Whether the keyboard modes that pushedResetBytes undo are on the terminal now.
  static void SetKeysPushed(bool pushed);

 private:
  int readFd_ = -1;
  std::array<std::optional<struct sigaction>, NSIG> previous_{};
};

// Ends the process by `signo` with its default action, after every handler of the program's
// is gone: its parent sees the signal (a shell reports 130 for SIGINT). Falls back to the exit
// status a shell gives such an end, should the signal be ignored.
[[noreturn]] void EndBySignal(int signo);

}  // namespace vox
