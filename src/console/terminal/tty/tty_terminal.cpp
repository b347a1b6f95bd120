#include "console/terminal/tty/tty_terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/pictures/screen_text.hpp"
#include "console/screen/errors.hpp"

namespace vox {
namespace {

// What a crash writes before it puts the modes back: plain colours, autowrap, a shown cursor
// on a fresh line.
constexpr const char* kCrashReset = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";

// What another program that has the glass on loan is given: autowrap and a shown cursor, at
// the console's cursor, in the colours last written there.
constexpr const char* kLentScreen = "\x1b[?7h\x1b[?25h";

void BlockTtou(bool block) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TtyTerminal::Settings TtyTerminal::FromEnvironment() {
  Settings settings;
  if (const char* term = std::getenv("TERM")) settings.term = term;
  // A terminal across a network may deliver a sequence in pieces.
  if (std::getenv("SSH_CONNECTION") || std::getenv("SSH_TTY")) settings.escDelayMs = 100;
  if (const char* delay = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long ms = std::strtol(delay, &end, 10);
    if (end != delay && *end == '\0' && ms >= 0 && ms <= 10000) {
      settings.escDelayMs = static_cast<int>(ms);
    }
  }
  return settings;
}

TtyTerminal::TtyTerminal(int inFd, int outFd, Settings settings)
    : inFd_(inFd),
      outFd_(outFd),
      inIsTty_(isatty(inFd) == 1),
      outIsTty_(isatty(outFd) == 1),
      renderer_(FeaturesFor(settings.term, ReadTerminfo(settings.term, TerminfoFolders()))),
      decoder_(ProfileForTerm(settings.term), settings.escDelayMs, inIsTty_),
      output_(outFd) {
  if (inIsTty_) {
    termios modes{};
    if (tcgetattr(inFd_, &modes) == 0) savedModes_ = modes;
  }
  RestoreOnSignal restore;
  restore.modesFd = inIsTty_ ? inFd_ : -1;
  restore.modes = savedModes_;
  if (outIsTty_) {
    restore.screenFd = output_.nonblockingFd() >= 0 ? output_.nonblockingFd() : outFd_;
  }
  restore.resetBytes = kCrashReset;
  restore.flagsFd = output_.sharedFd();
  restore.flags = output_.sharedFlags();
  signals_ = std::make_unique<SignalPipe>(restore);
  enterRawMode();
  if (outIsTty_) {
    // The answer to the probe comes with the keys; the frames before it repeat one-byte
    // glyphs only.
    awaitingRepeatAnswer_ = inIsTty_ && renderer_.features().repeatListed;
    try {
      writeAll(renderer_.begin() + (awaitingRepeatAnswer_ ? RepeatProbe() : std::string()));
      sizeFits();
    } catch (const ProgramEnd&) {
      // A signal ended the run before it began: the first wait ends it.
    }
  }
}

TtyTerminal::~TtyTerminal() {
  endRun();
  if (outIsTty_) {
    writeAll(renderer_.end());
  } else if (lastScreen_) {
    writeAll(ScreenGlyphs(*lastScreen_));
  }
  if (outputError_ != 0) {
    const std::string message =
        std::string("The last screen was not written: ") + std::strerror(outputError_) + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, message.data(), message.size());
  }
  signals_.reset();
}

void TtyTerminal::enterRawMode(TypedAhead typedAhead) {
  if (!savedModes_) return;
  termios raw = *savedModes_;
  // Signals off, so that Ctrl+C and Ctrl+Z reach the program as the characters 3 and 26.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd_, typedAhead == TypedAhead::kDropped ? TCSAFLUSH : TCSANOW, &raw);
  raw_ = true;
}

void TtyTerminal::leaveRawMode(TypedAhead typedAhead) {
  if (!savedModes_ || !raw_) return;
  // At once, not after the output drains: a terminal that takes nothing must not keep the
  // modes.
  tcsetattr(inFd_, TCSANOW, &*savedModes_);
  if (typedAhead == TypedAhead::kDropped) tcflush(inFd_, TCIFLUSH);
  raw_ = false;
}

void TtyTerminal::endRun() {
  ending_ = true;
  if (lent_) takeBack();
  leaveRawMode();
}

bool TtyTerminal::takeSignalsAside() {
  while (const int signo = signals_->take()) {
    if (SignalPipe::EndsProgram(signo)) {
      if (endSignal_ != 0) continue;
      endSignal_ = signo;
      // Passed on first, so that a program with the terminal on loan ends with us.
      if (lent_) kill(-lentTo_, signo);
    } else {
      signalsAside_.push_back(signo);
    }
  }
  return endSignal_ != 0;
}

void TtyTerminal::putBackSignalsAside() {
  if (lent_) return;  // kept until the terminal is taken back
  for (const int signo : signalsAside_) signals_->put(signo);
  signalsAside_.clear();
}

void TtyTerminal::writeAll(const std::string& bytes) {
  if (outputGone_) return;
  std::string_view rest = bytes;
  for (;;) {
    switch (output_.write(rest, signals_->fd(), endSignal_ == 0)) {
      case TerminalOutput::Result::kSignal:
        if (takeSignalsAside() && !ending_) {
          putBackSignalsAside();
          throw ProgramEnd{0};
        }
        continue;  // after a signal that ends the run, only what fits is written
      case TerminalOutput::Result::kWritten:
      case TerminalOutput::Result::kBlocked:
        putBackSignalsAside();
        return;
      case TerminalOutput::Result::kBroken:
      case TerminalOutput::Result::kFailed:
        outputGone_ = true;
        if (output_.error() != 0) outputError_ = output_.error();
        putBackSignalsAside();
        if (!ending_) throw ProgramEnd{0};
        return;
    }
  }
}

bool TtyTerminal::sizeFits() {
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return true;  // unknown: try
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) {
    if (tooSmall_) renderer_.invalidate();
    tooSmall_ = false;
    return true;
  }
  tooSmall_ = true;
  writeAll(renderer_.tooSmall(size.ws_col, size.ws_row));
  return false;
}

void TtyTerminal::present(const Screen& screen) {
  lastScreen_ = screen;
  if (!outIsTty_ || tooSmall_) return;
  writeAll(renderer_.frame(screen));
}

void TtyTerminal::repaint() {
  renderer_.invalidate();
  if (outIsTty_ && sizeFits() && lastScreen_) writeAll(renderer_.frame(*lastScreen_));
}

void TtyTerminal::handleSignal(int signo) {
  switch (signo) {
    case SIGWINCH:
      repaint();
      return;
    case SIGTSTP:
      if (outIsTty_) writeAll(renderer_.end());
      leaveRawMode();
      SignalPipe::StopSelf();
      [[fallthrough]];
    case SIGCONT:
      // Back from a stop: the shell may have changed the modes and the glass.
      enterRawMode();
      if (outIsTty_) writeAll(renderer_.begin());
      repaint();
      return;
    default:
      // TERM, HUP, INT, QUIT: the same orderly end as ESC.
      endSignal_ = signo;
      throw ProgramEnd{0};
  }
}

bool TtyTerminal::readInput(std::int64_t nowMs) {
  char buffer[256];
  const ssize_t n = read(inFd_, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  std::string bytes(buffer, static_cast<std::size_t>(n));
  if (awaitingRepeatAnswer_ && repeatAnswer_.take(bytes)) {
    renderer_.learnRepeat(repeatAnswer_);
    awaitingRepeatAnswer_ = false;
  }
  std::vector<Key> keys;
  decoder_.feed(bytes, nowMs, keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return true;
}

std::optional<Key> TtyTerminal::readKey(std::chrono::milliseconds wait) {
  if (endSignal_ != 0) throw ProgramEnd{0};
  const std::int64_t start = NowMs();
  const bool forever = wait == kForever;
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (inputEnded_) throw ProgramEnd{0};  // a redirected input has no more keys

    const std::int64_t now = NowMs();
    std::int64_t timeout = forever ? -1 : std::max<std::int64_t>(0, start + wait.count() - now);
    if (const auto deadline = decoder_.deadline()) {
      const std::int64_t untilDeadline = std::max<std::int64_t>(0, *deadline - now);
      timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    // A long wait is cut to what poll takes; the loop then waits again.
    const int ready = poll(fds, 2, static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX)));
    if (ready < 0 && errno != EINTR) throw ProgramEnd{0};

    if (fds[1].revents & POLLIN) {
      while (const int signo = signals_->take()) handleSignal(signo);
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (!readInput(NowMs())) {
        std::vector<Key> keys;
        decoder_.flush(keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        inputEnded_ = true;
      }
    }
    std::vector<Key> keys;
    decoder_.expire(NowMs(), keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());

    if (keys_.empty() && !inputEnded_ && !forever && NowMs() - start >= wait.count()) {
      return std::nullopt;
    }
  }
}

void TtyTerminal::beep() {
  if (outIsTty_) writeAll("\a");
}

void TtyTerminal::pauseAndDiscardTypeAhead(std::chrono::milliseconds pause) {
  const std::int64_t until = NowMs() + pause.count();
  try {
    while (NowMs() < until) {
      readKey(std::chrono::milliseconds(until - NowMs()));
    }
  } catch (const ProgramEnd&) {
    if (!inputEnded_) throw;
  }
  keys_.clear();
}

int TtyTerminal::handOver(const std::function<int()>& start) {
  if (outIsTty_) writeAll(kLentScreen);
  // In the background the terminal's modes and output stay ours to set: SIGTTOU would stop us.
  BlockTtou(true);
  leaveRawMode(TypedAhead::kKept);
  // Every signal is held while the other program starts: one that ends the program must find
  // the group it is to be passed on to.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const int processGroup = start();
  lent_ = true;  // also when nothing started: takeBack() below puts all of it back
  if (processGroup > 0) {
    lentTo_ = processGroup;
    SignalPipe::SetLentTo(processGroup);
    if (inIsTty_ && tcgetpgrp(inFd_) == getpgrp()) {
      foregroundLent_ = tcsetpgrp(inFd_, processGroup) == 0;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (processGroup <= 0) takeBack();
  return processGroup;
}

void TtyTerminal::takeBack() {
  if (!lent_) return;
  if (foregroundLent_) tcsetpgrp(inFd_, getpgrp());
  foregroundLent_ = false;
  SignalPipe::SetLentTo(0);
  lent_ = false;
  BlockTtou(false);
  if (ending_) return;
  putBackSignalsAside();
  enterRawMode(TypedAhead::kKept);
  // The other program wrote on the glass and may have changed its modes: all of it again.
  if (outIsTty_) writeAll(renderer_.begin());
  repaint();
}

int TtyTerminal::waitReadable(int fd, std::chrono::milliseconds wait) {
  if (endSignal_ == 0) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    const int ms =
        wait == kForever ? -1 : static_cast<int>(std::min<std::int64_t>(wait.count(), 1 << 30));
    if (poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN)) {
      takeSignalsAside();
      if (!lent_ && endSignal_ == 0) {
        // Nothing holds the glass: a resize or a stop is seen to now.
        std::vector<int> others;
        others.swap(signalsAside_);
        for (const int signo : others) handleSignal(signo);
      }
    }
  }
  return endSignal_;
}

}  // namespace vox
