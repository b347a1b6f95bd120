#include "console/terminal/tty/tty_terminal.hpp"

#include <langinfo.h>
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
#include "console/screen/ascii.hpp"
#include "console/screen/errors.hpp"
#include "console/terminal/esc_delay.hpp"
#include "console/terminal/tty/input_modes.hpp"
#include "console/terminal/tty/too_small_notice.hpp"

namespace vox {
namespace {

// What a crash writes, where the program set the terminal's input modes, before the renderer's
// own reset (colours, character set, palette, autowrap, a shown cursor on a fresh line): no
// paste brackets, Alt as before.
constexpr const char* kCrashResetModes = "\x1b[?2004l\x1b[?1036;1039r";
// And first, while they are pushed, the kitty keyboard protocol's flags popped.
constexpr const char* kCrashResetKeys = "\x1b[<u";

// How long a window too small at start is given to grow when asked to.
constexpr std::int64_t kGrowWaitMs = 300;
// The request to grow the window to the screen's size (xterm's window operation 8).
constexpr const char* kGrowToScreen = "\x1b[8;25;80t";

// The signal that a key the terminal reports instead of raising it stands for.
int SignalOfKey(std::uint8_t ch) {
  switch (ch) {
    case 3:
      return SIGINT;
    case 28:
      return SIGQUIT;
    default:
      return SIGTSTP;
  }
}

std::optional<TerminfoFacts> EntryOf(const TtyTerminal::Settings& settings) {
  return settings.terminfoRead ? settings.terminfo : ReadTerminfo(settings.term, TerminfoFolders());
}

}  // namespace

TtyTerminal::Settings TtyTerminal::FromEnvironment() {
  Settings settings;
  if (const char* term = std::getenv("TERM")) settings.term = term;
  if (const char* codeset = nl_langinfo(CODESET)) settings.codeset = codeset;
  if (const char* palette = std::getenv("VOXPREP_PALETTE")) settings.paletteSetting = palette;
  settings.terminfo = ReadTerminfo(settings.term, TerminfoFolders());
  settings.terminfoRead = true;
  settings.palette =
      PaletteFromSetting(settings.paletteSetting.c_str()).value_or(Palette::kTerminals);
  // A terminal across a network may deliver a sequence in pieces.
  if (std::getenv("SSH_CONNECTION") || std::getenv("SSH_TTY")) settings.escDelayMs = 100;
  if (const char* delay = std::getenv("ESCDELAY")) {
    if (const std::optional<int> ms = EscDelayMs(delay)) settings.escDelayMs = *ms;
  }
  return settings;
}

std::optional<std::string> TtyTerminal::RefusalOf(const Settings& settings) {
  if (!PaletteFromSetting(settings.paletteSetting.c_str())) {
    return "VOXPREP_PALETTE=" + WithoutControls(settings.paletteSetting) +
           ": not a palette (vga, or empty for the terminal's own colours)";
  }
  return RefusalFor(settings.term, EntryOf(settings));
}

TtyTerminal::TtyTerminal(int inFd, int outFd, Settings settings)
    : inFd_(inFd),
      outFd_(outFd),
      inIsTty_(isatty(inFd) == 1),
      outIsTty_(isatty(outFd) == 1),
      renderer_(RendererFor(settings.term, EntryOf(settings), settings.codeset, settings.palette)),
      conversation_(KeyDecoder(ProfileForTerm(settings.term), settings.escDelayMs, inIsTty_)),
      output_(outFd),
      answerWait_(std::max(0, settings.answerWaitMs)) {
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
  utf8Glass_ = settings.codeset == "UTF-8" || settings.codeset == "utf8";
  // The renderer's own reset gives back the palette and the character set it may have set.
  crashBytes_ =
      (converses() ? std::string(kCrashResetModes) : std::string()) + renderer_.crashReset();
  restore.resetBytes = crashBytes_.c_str();
  restore.pushedResetBytes = kCrashResetKeys;
  restore.flagsFd = output_.sharedFd();
  restore.flags = output_.sharedFlags();
  signals_ = std::make_unique<SignalPipe>(restore);
  // No field is open yet: a character with the high bit set is Alt with its key.
  if (inIsTty_) conversation_.decoder().setMetaAsAlt(true);
  // Keys come in the locale's character set, as the glass is written in it.
  conversation_.decoder().setInputCharset(CharsetForCodeset(settings.codeset));
  try {
    moveTo(TtyState::kDrawing);
    // The answers are awaited before the first frame, not here: meanwhile the program builds
    // its first screen and the frame is planned.
    answersAskedMs_ = NowMs();
    askToGrow();
    sizeFits();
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
  // Each once: a repaint for every resize that came meanwhile would be the same repaint.
  std::vector<int> once;
  for (const int signo : signalsAside_) {
    if (std::find(once.begin(), once.end(), signo) == once.end()) once.push_back(signo);
  }
  for (const int signo : once) signals_->put(signo);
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
  renderer_.setWindow(size.ws_col, size.ws_row);
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) {
    if (tooSmall_) renderer_.invalidate();
    tooSmall_ = false;
    return true;
  }
  tooSmall_ = true;
  renderer_.invalidate();
  writeAll(TooSmallNotice(size.ws_col, size.ws_row));
  return false;
}

void TtyTerminal::askToGrow() {
  winsize size{};
  if (!outIsTty_ || ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return;
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) return;
  // Several terminals honour it, the rest ignore it; a new size comes as SIGWINCH.
  writeAll(kGrowToScreen);
  const std::int64_t until = NowMs() + kGrowWaitMs;
  for (std::int64_t left = kGrowWaitMs; left > 0 && endSignal_ == 0; left = until - NowMs()) {
    pollfd fd{signals_->fd(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    takeSignalsAside();
    if (std::find(signalsAside_.begin(), signalsAside_.end(), SIGWINCH) != signalsAside_.end()) {
      break;
    }
  }
  putBackSignalsAside();
}

void TtyTerminal::present(const Screen& screen) {
  lastScreen_ = screen;
  const bool drawn = outIsTty_ && !tooSmall_;
  if (drawn && !startAnswersAwaited_ && conversation_.waiting()) renderer_.planAhead(screen);
  awaitStartAnswers();
  if (!drawn) return;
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

void TtyTerminal::readInput() {
  char buffer[256];
  const ssize_t n = read(inFd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  std::vector<Input> got;
  if (n <= 0) {
    conversation_.flush(got);
    inputEnded_ = true;
  } else {
    conversation_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs(), got);
  }
  inputs_.insert(inputs_.end(), std::make_move_iterator(got.begin()),
                 std::make_move_iterator(got.end()));
  applyAnswers();
}

std::optional<Key> TtyTerminal::nextKey() {
  while (!inputs_.empty()) {
    Input input = std::move(inputs_.front());
    inputs_.pop_front();
    switch (input.kind) {
      case Input::Kind::kKey:
        if (!tooSmall_) return input.key;
        // The notice says that ESC ends the run; every other key would act unseen.
        if (input.key == Key::Char(kEsc)) throw ProgramEnd{0};
        break;
      case Input::Kind::kPaste:
        // Typed into the field that is open, in order; with none open, or unseen under the
        // notice, a paste would press keys nobody meant.
        if (fieldOpen_ && !tooSmall_) {
          for (auto c = input.text.rbegin(); c != input.text.rend(); ++c) {
            inputs_.push_front(Input::OfKey(Key::Char(static_cast<std::uint8_t>(*c))));
          }
        }
        break;
      case Input::Kind::kSignalKey:
        handleSignal(SignalOfKey(input.key.ch));
        break;
      case Input::Kind::kAnswer:
        break;  // the conversation keeps every answer
    }
  }
  return std::nullopt;
}

std::optional<Key> TtyTerminal::readKey(std::chrono::milliseconds wait) {
  if (endSignal_ != 0) throw ProgramEnd{0};
  awaitStartAnswers();
  const std::int64_t start = NowMs();
  const bool forever = wait == kForever;
  for (;;) {
    if (const std::optional<Key> key = nextKey()) return key;
    if (inputEnded_) throw ProgramEnd{0};  // a redirected input has no more keys

    const std::int64_t now = NowMs();
    std::int64_t timeout = forever ? -1 : std::max<std::int64_t>(0, start + wait.count() - now);
    if (const auto deadline = conversation_.deadline()) {
      const std::int64_t untilDeadline = std::max<std::int64_t>(0, *deadline - now);
      timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    // A long wait is cut to what poll takes; the loop then waits again.
    const int ready = poll(fds, 2, static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX)));
    if (ready < 0 && errno != EINTR) throw ProgramEnd{0};

    if (fds[1].revents & POLLIN) {
      // Many resizes while the program was busy call for one repaint, not one each.
      std::vector<int> came;
      while (const int signo = signals_->take()) {
        if (std::find(came.begin(), came.end(), signo) == came.end()) came.push_back(signo);
      }
      for (const int signo : came) handleSignal(signo);
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    std::vector<Input> got;
    conversation_.expire(NowMs(), got);
    inputs_.insert(inputs_.end(), std::make_move_iterator(got.begin()),
                   std::make_move_iterator(got.end()));

    if (inputs_.empty() && !inputEnded_ && !forever && NowMs() - start >= wait.count()) {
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
  inputs_.clear();
}

}  // namespace vox
