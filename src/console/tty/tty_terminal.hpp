#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/terminal.hpp"
#include "console/tty/key_decoder.hpp"
#include "console/tty/renderer.hpp"
#include "console/tty/repeat_probe.hpp"
#include "console/tty/signals.hpp"

namespace vox {

// The host's terminal on standard input and output. With both a terminal: raw mode, frames
// drawn as differences, keys decoded from the terminal's sequences, the modes put back on
// every end. Redirected input: keys are decoded from it the same way, and its end ends the
// run. Redirected output: nothing is drawn while the program runs, and the last screen is
// written as plain text when it ends.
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

 private:
  void enterRawMode();
  void leaveRawMode();
  void writeAll(const std::string& bytes);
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
  Renderer renderer_;
  KeyDecoder decoder_;
  std::unique_ptr<SignalPipe> signals_;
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
