#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/child_process.hpp"
#include "console/terminal/terminal.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/signals.hpp"
#include "console/terminal/tty/terminal_output.hpp"

namespace vox {

// Who has the terminal, and in which modes.
enum class TtyState {
  kStarting,   // nothing done yet: the host's modes
  kDrawing,    // the program's: raw mode, its screen on the glass, its cursor hidden
  kLent,       // a child program's: the host's modes, autowrap and a shown cursor
  kSuspended,  // nobody's while the program is stopped: the host's modes, the cursor below
  kEnded,      // the run is over: the host's modes for good; the last screen may still come
};

// Whether the terminal may go straight from one state to another. Drawing may start again
// from drawing, after a stop that the program did not ask for (a SIGCONT alone).
bool TtyTransitionAllowed(TtyState from, TtyState to);

// The host's terminal on standard input and output. With both a terminal: raw mode, frames
// drawn as differences, keys decoded from the terminal's sequences, the modes put back on
// every end. Redirected input: keys are decoded from it the same way, and its end ends the
// run. Redirected output: nothing is drawn while the program runs, and the last screen is
// written as plain text when it ends.
//
// Every end puts the terminal's modes back first, then writes what is left to show. Output
// never holds the program where a signal cannot reach it: while the output takes nothing,
// TERM, HUP, INT and QUIT still end the run, and after one of them nothing more waits for the
// output. A broken output (EPIPE) ends the run quietly; another failure of the last screen's
// output is said on standard error.
class TtyTerminal final : public Terminal, private LoanKeeper {
 public:
  struct Settings {
    std::string term;     // $TERM: key profile and colour depth
    int escDelayMs = 25;  // how long a lone ESC waits for the rest of a sequence
  };
  // The settings from the environment: TERM, ESCDELAY, and a longer ESC wait over SSH.
  static Settings FromEnvironment();

  TtyTerminal(int inFd, int outFd, Settings settings);
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void present(const Screen& screen) override;
  std::optional<Key> readKey(std::chrono::milliseconds wait) override;
  void beep() override;
  bool interactive() const override { return inIsTty_ && outIsTty_; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds pause) override;
  bool endAsked() override;
  Started<TerminalLoan> lend(const ChildProgram& program) override;
  void endRun() override;

  // Lends the terminal to the child that `start` starts, given the descriptor of the keyboard
  // (-1 when the keys do not come from a terminal): the host's modes are in place and every
  // signal is held while it runs, so that one that ends the program finds the child's group.
  // When nothing starts, the terminal is taken back at once.
  using ChildStarter = std::function<Started<ChildProcess>(int keyboard)>;
  Started<TerminalLoan> lendTo(const ChildStarter& start);

  TtyState state() const { return state_; }

 private:
  // The one place where the state changes: checks that the change is allowed, then does its
  // work on the modes and the glass.
  void moveTo(TtyState next);
  // Keys typed before are dropped, unless they are kept for whoever reads the keyboard next
  // (across a loan of the terminal).
  enum class TypedAhead { kDropped, kKept };
  void enterRawMode(TypedAhead typedAhead);
  void leaveRawMode(TypedAhead typedAhead);
  // The foreground and the signals back from the child's group.
  void endLoan();

  bool awaitOutput(int fd, std::chrono::milliseconds wait) override;
  void takeBack() override;

  // Writes to the output, waiting for room unless a signal has ended the run. Throws
  // ProgramEnd when such a signal comes or the output breaks, unless the run is already
  // ending.
  void writeAll(const std::string& bytes);
  // Takes the signals that came: one that ends the program is kept, the others are put aside
  // for a later wait. Returns whether one that ends the program has come.
  bool takeSignalsAside();
  void putBackSignalsAside();
  void repaint();
  void handleSignal(int signo);
  bool sizeFits();
  // Reads what the input has and decodes it; false at its end.
  bool readInput(std::int64_t nowMs);

  int inFd_;
  int outFd_;
  bool inIsTty_;
  bool outIsTty_;
  std::optional<termios> savedModes_;  // the host's modes, when the input is a terminal
  TtyState state_ = TtyState::kStarting;
  // While lent: the child's process group, and whether it has the foreground.
  struct Borrower {
    int processGroup = 0;
    bool foreground = false;
  } borrower_;
  Renderer renderer_;
  KeyDecoder decoder_;
  TerminalOutput output_;
  std::unique_ptr<SignalPipe> signals_;
  std::vector<int> signalsAside_;
  int endSignal_ = 0;  // a signal that ends the program has come
  std::deque<Key> keys_;
  bool inputEnded_ = false;
  std::optional<Screen> lastScreen_;
  bool tooSmall_ = false;  // the glass shows the notice that it is too small
  // While the terminal has not yet answered whether it repeats glyphs: its answers so far,
  // taken out of the keys.
  std::optional<RepeatAnswer> repeatAnswer_;
};

}  // namespace vox
