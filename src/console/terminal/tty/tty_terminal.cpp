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
  // The answer to the probe comes with the keys; the frames before it repeat one-byte glyphs
  // only.
  if (inIsTty_ && outIsTty_ && renderer_.features().repeatListed) repeatAnswer_.emplace();
  try {
    moveTo(TtyState::kDrawing);
  } catch (const ProgramEnd&) {
    // A signal ended the run before it began: the first wait ends it.
  }
}

TtyTerminal::~TtyTerminal() {
  endRun();
  if (outIsTty_) {
    writeAll(renderer_.end());
  } else if (lastScreen_) {
    writeAll(ScreenGlyphs(*lastScreen_));
  }
  if (output_.error() != 0) {
    const std::string message =
        std::string("The last screen was not written: ") + std::strerror(output_.error()) + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, message.data(), message.size());
  }
  signals_.reset();
}

bool TtyTerminal::takeSignalsAside() {
  while (const int signo = signals_->take()) {
    if (SignalPipe::EndsProgram(signo)) {
      if (endSignal_ != 0) continue;
      endSignal_ = signo;
      // Passed on first, so that a program with the terminal on loan ends with us.
      if (state_ == TtyState::kLent && borrower_.processGroup > 0) {
        kill(-borrower_.processGroup, signo);
      }
    } else {
      signalsAside_.push_back(signo);
    }
  }
  return endSignal_ != 0;
}

void TtyTerminal::putBackSignalsAside() {
  if (state_ == TtyState::kLent) return;  // kept until the terminal is taken back
  for (const int signo : signalsAside_) signals_->put(signo);
  signalsAside_.clear();
}

void TtyTerminal::writeAll(const std::string& bytes) {
  if (output_.gone()) return;
  const bool ending = state_ == TtyState::kEnded;
  std::string_view rest = bytes;
  for (;;) {
    switch (output_.write(rest, signals_->fd(), endSignal_ == 0)) {
      case TerminalOutput::Result::kSignal:
        if (takeSignalsAside() && !ending) {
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
        putBackSignalsAside();
        if (!ending) throw ProgramEnd{0};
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
    case SIGTSTP:
    case SIGCONT:
      // Only the glass the program draws on is repainted or handed back for a stop.
      if (state_ != TtyState::kDrawing) return;
      if (signo == SIGWINCH) {
        repaint();
      } else if (signo == SIGTSTP) {
        moveTo(TtyState::kSuspended);
        SignalPipe::StopSelf();  // on from here once continued
        moveTo(TtyState::kDrawing);
      } else {
        // Stopped and continued by someone else: the shell may have changed the modes and
        // the glass meanwhile.
        moveTo(TtyState::kDrawing);
      }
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
  if (repeatAnswer_ && repeatAnswer_->take(bytes)) {
    renderer_.learnRepeat(*repeatAnswer_);
    repeatAnswer_.reset();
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

}  // namespace vox
