// The terminal's states and the one function that moves between them, with the work each
// change does on the modes and the glass; and the loan of the terminal to a child program.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "console/screen/errors.hpp"
#include "console/terminal/tty/tty_terminal.hpp"

namespace vox {
namespace {

// What a child may have left that the program does not draw with, undone when the glass comes
// back: the alternate screen, a scroll region, another character set in G0 or shifted in,
// colours and attributes.
constexpr const char* kAfterLoan = "\x1b[?1049l\x1b[r\x1b(B\x0f\x1b[0m";

void BlockTtou(bool block) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Every signal held for as long as it lives.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

const char* StateName(TtyState state) {
  switch (state) {
    case TtyState::kStarting:
      return "starting";
    case TtyState::kDrawing:
      return "drawing";
    case TtyState::kLent:
      return "lent";
    case TtyState::kSuspended:
      return "suspended";
    case TtyState::kEnded:
      return "ended";
  }
  return "?";
}

}  // namespace

bool TtyTransitionAllowed(TtyState from, TtyState to) {
  using enum TtyState;
  switch (from) {
    case kStarting:
      return to == kDrawing;
    case kDrawing:
      return to == kDrawing || to == kLent || to == kSuspended || to == kEnded;
    case kLent:
      return to == kDrawing || to == kEnded;
    case kSuspended:
      return to == kDrawing;
    case kEnded:
      return false;
  }
  return false;
}

void TtyTerminal::moveTo(TtyState next) {
  using enum TtyState;
  const TtyState from = state_;
  if (!TtyTransitionAllowed(from, next)) {
    throw std::logic_error(std::string("the terminal cannot go from ") + StateName(from) + " to " +
                           StateName(next));
  }
  // A write may end the run (a signal while the output takes nothing), and the state must be
  // true then: what the glass needs before the program lets it go is written while it still
  // holds it; what it needs once the program holds it again, after the modes and the state.
  switch (next) {
    case kDrawing:
      if (from == kLent) endLoan();
      // The keys typed during a loan are for the program now.
      enterRawMode(from == kLent ? TypedAhead::kKept : TypedAhead::kDropped);
      state_ = next;
      if (from == kLent) putBackSignalsAside();
      if (from == kStarting) {
        if (!outIsTty_) return;
        // The questions for the terminal, answered while the program waits for them; the
        // repeat probe writes on the glass, and the first frame erases it.
        std::string bytes = renderer_.begin();
        if (converses()) {
          // The probe writes a glyph of several bytes, which only a UTF-8 glass shows as one.
          bytes +=
              conversation_.ask(Queries{.repeat = renderer_.features().repeatListed && utf8Glass_,
                                        .kittyKeyboard = true,
                                        .synchronizedOutput = true});
        }
        writeAll(bytes + inputModesOn());
        return;
      }
      // The other program, or the shell while the program was stopped, wrote on the glass and
      // may have changed its modes: all of it again.
      if (outIsTty_) {
        writeAll((from == kLent ? std::string(kAfterLoan) : std::string()) + renderer_.begin() +
                 inputModesOn());
      }
      if (from == kLent) restoreWindowSize();
      repaint();
      return;
    case kLent:
      sizeBeforeLoan_.reset();
      if (winsize size{}; outIsTty_ && ioctl(outFd_, TIOCGWINSZ, &size) == 0) {
        sizeBeforeLoan_ = size;
      }
      if (outIsTty_) writeAll(inputModesOff() + renderer_.lend());
      // In the background the terminal's modes and output stay ours to set: SIGTTOU would
      // stop us.
      BlockTtou(true);
      leaveRawMode(TypedAhead::kKept);
      borrower_ = {};
      state_ = next;
      return;
    case kSuspended:
      if (outIsTty_) writeAll(inputModesOff() + renderer_.end());
      leaveRawMode(TypedAhead::kDropped);
      state_ = next;
      return;
    case kEnded:
      // The signals put aside during a loan are left: nothing waits for them any more.
      if (from == kLent) endLoan();
      if (from == kDrawing) leaveRawMode(TypedAhead::kDropped);
      state_ = next;
      // Written once the run is ending, so that no signal can cut it short.
      if (outIsTty_) writeAll(inputModesOff());
      return;
    case kStarting:
      return;  // never allowed
  }
}

void TtyTerminal::enterRawMode(TypedAhead typedAhead) {
  if (!savedModes_) return;
  termios raw = *savedModes_;
  // The signal keys stay on (ISIG): Ctrl+C and Ctrl+\ end the run, Ctrl+Z suspends it, as in
  // every full-screen program.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd_, typedAhead == TypedAhead::kDropped ? TCSAFLUSH : TCSANOW, &raw);
}

void TtyTerminal::leaveRawMode(TypedAhead typedAhead) {
  if (!savedModes_) return;
  // At once, not after the output drains: a terminal that takes nothing must not keep the
  // modes.
  tcsetattr(inFd_, TCSANOW, &*savedModes_);
  if (typedAhead == TypedAhead::kDropped) tcflush(inFd_, TCIFLUSH);
}

void TtyTerminal::restoreWindowSize() {
  if (!sizeBeforeLoan_) return;
  winsize want = *sizeBeforeLoan_;
  sizeBeforeLoan_.reset();
  // Only a terminal that answered at start is asked: one that never answers costs no wait.
  if (converses() && !conversation_.awaitingAnswers()) {
    writeAll(conversation_.ask(Queries{.windowSize = true}));
    awaitAnswers(answerWait_);
    conversation_.stopWaiting();
    // A size the terminal tells is its real one, whatever the child set.
    if (const auto told = conversation_.capabilities().windowSize) {
      want.ws_row = static_cast<unsigned short>(told->rows);
      want.ws_col = static_cast<unsigned short>(told->columns);
    }
  }
  winsize now{};
  if (ioctl(outFd_, TIOCGWINSZ, &now) != 0) return;
  if (now.ws_row != want.ws_row || now.ws_col != want.ws_col) {
    want.ws_xpixel = now.ws_xpixel;
    want.ws_ypixel = now.ws_ypixel;
    ioctl(outFd_, TIOCSWINSZ, &want);
  }
}

void TtyTerminal::endLoan() {
  if (borrower_.foreground) tcsetpgrp(inFd_, getpgrp());
  borrower_ = {};
  SignalPipe::SetLentTo(0);
  BlockTtou(false);
}

void TtyTerminal::endRun() {
  if (state_ == TtyState::kEnded) return;
  // Answers still on their way when the run ends before its first frame would reach the
  // shell as typed text.
  try {
    awaitStartAnswers();
  } catch (const ProgramEnd&) {
    // The output broke: the run ends all the same.
  }
  moveTo(TtyState::kEnded);
}

Started<TerminalLoan> TtyTerminal::lend(const ChildProgram& program) {
  return lendTo([&](int keyboard) { return ChildProcess::Start(program, keyboard); });
}

Started<TerminalLoan> TtyTerminal::lendTo(const ChildStarter& start) {
  awaitStartAnswers();  // answers are for the program, never for the child
  moveTo(TtyState::kLent);
  std::optional<Started<ChildProcess>> child;
  try {
    // Every signal is held while the child starts: one that ends the program must find the
    // group it is to be passed on to.
    const HeldSignals held;
    child.emplace(start(inIsTty_ ? inFd_ : -1));
    if (*child) {
      borrower_.processGroup = child->value().processGroup();
      SignalPipe::SetLentTo(borrower_.processGroup);
      if (inIsTty_ && tcgetpgrp(inFd_) == getpgrp()) {
        borrower_.foreground = tcsetpgrp(inFd_, borrower_.processGroup) == 0;
      }
    }
  } catch (...) {
    moveTo(TtyState::kDrawing);
    throw;
  }
  if (!*child) {
    moveTo(TtyState::kDrawing);
    return StartRefused{child->error()};
  }
  return TerminalLoan(std::make_unique<ChildProcess>(std::move(child->value())), this);
}

void TtyTerminal::takeBack() {
  if (state_ == TtyState::kLent) moveTo(TtyState::kDrawing);
}

bool TtyTerminal::awaitOutput(int fd, std::chrono::milliseconds wait) {
  if (endSignal_ == 0) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    const int ms =
        wait == kForever ? -1 : static_cast<int>(std::min<std::int64_t>(wait.count(), 1 << 30));
    if (poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN)) {
      takeSignalsAside();
      if (state_ != TtyState::kLent && endSignal_ == 0) {
        // Nothing holds the glass: a resize or a stop is seen to now.
        std::vector<int> others;
        others.swap(signalsAside_);
        for (const int signo : others) handleSignal(signo);
      }
    }
  }
  return endSignal_ != 0;
}

bool TtyTerminal::endAsked() { return awaitOutput(-1, std::chrono::milliseconds(0)); }

}  // namespace vox
