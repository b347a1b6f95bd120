#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/terminal.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/signals.hpp"
#include "console/terminal/tty/terminal_output.hpp"

namespace vox {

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
class TtyTerminal final : public Terminal {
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
  int keyboardFd() const override { return inIsTty_ ? inFd_ : -1; }
  int handOver(const std::function<int()>& start) override;
  void takeBack() override;
  int waitReadable(int fd, std::chrono::milliseconds wait) override;
  void endRun() override;

 private:
  // Keys typed before are dropped, unless they are kept for whoever reads the keyboard next
  // (across a loan of the terminal).
  enum class TypedAhead { kDropped, kKept };
  void enterRawMode(TypedAhead typedAhead = TypedAhead::kDropped);
  void leaveRawMode(TypedAhead typedAhead = TypedAhead::kDropped);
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
  std::optional<termios> savedModes_;
  bool raw_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
  TerminalOutput output_;
  std::unique_ptr<SignalPipe> signals_;
  std::vector<int> signalsAside_;
  int endSignal_ = 0;    // a signal that ends the program has come
  bool ending_ = false;  // the run is over; the host's modes are back
  bool lent_ = false;    // another program has the keyboard and the glass
  int lentTo_ = 0;       // its process group
  bool foregroundLent_ = false;
  bool outputGone_ = false;
  int outputError_ = 0;  // why the output failed, when it did other than by EPIPE
  std::deque<Key> keys_;
  std::optional<Screen> lastScreen_;
  bool inputEnded_ = false;
  // The terminal has not yet answered whether it repeats glyphs; its answers are taken out of
  // the keys.
  bool awaitingRepeatAnswer_ = false;
  RepeatAnswer repeatAnswer_;
  bool tooSmall_ = false;
};

}  // namespace vox
