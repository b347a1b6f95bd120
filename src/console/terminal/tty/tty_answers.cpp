// The terminal's answers to the questions asked at start, awaited once and put to use; the
// input modes that depend on them, and the keys' reading while a field is open.
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "console/terminal/tty/input_modes.hpp"
#include "console/terminal/tty/tty_terminal.hpp"

namespace vox {
namespace {

// How many times the answer wait a terminal whose answers keep coming is given at most.
constexpr std::int64_t kAnswerPatience = 5;

}  // namespace

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TtyTerminal::awaitStartAnswers() {
  if (startAnswersAwaited_) return;
  startAnswersAwaited_ = true;
  if (!converses()) return;
  // One bounded wait for all the answers, counted from when they were asked; what comes
  // later is still no key.
  const std::int64_t left = answerWait_.count() - (NowMs() - answersAskedMs_);
  awaitAnswers(std::chrono::milliseconds(std::max<std::int64_t>(0, left)));
  conversation_.stopWaiting();
  applyAnswers();
}

void TtyTerminal::awaitAnswers(std::chrono::milliseconds most) {
  // A terminal that says nothing costs `most`. One whose answers are coming, in pieces over a
  // slow link, is given as long again after each answer, up to a few times `most` in all;
  // keys typed meanwhile extend nothing.
  // Answers already in are read even when the time is up.
  const std::int64_t start = NowMs();
  const std::int64_t last = start + kAnswerPatience * most.count();
  std::int64_t until = start + most.count();
  for (bool first = true; conversation_.waiting() && endSignal_ == 0 && !inputEnded_;
       first = false) {
    const std::int64_t left = std::max<std::int64_t>(0, until - NowMs());
    if (left == 0 && !first) break;
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) takeSignalsAside();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const int answersBefore = conversation_.answersTaken();
      readInput();
      if (conversation_.answersTaken() != answersBefore) {
        until = std::min(last, NowMs() + most.count());
      }
    }
  }
  putBackSignalsAside();
}

void TtyTerminal::applyAnswers() {
  const TerminalCapabilities& told = conversation_.capabilities();
  if (!syncLearned_ && told.synchronizedOutput) {
    renderer_.learnSynchronizedOutput(true);
    syncLearned_ = true;
  }
  if (!repeatLearned_ && told.repeat.complete()) {
    renderer_.learnRepeat(told.repeat);
    repeatLearned_ = true;
  }
  // Pushed once offered, even when the answer came late, but only on the glass the program
  // holds: a loan or a suspend pushes it when the program takes the terminal again.
  if (told.kittyKeyboardFlags && !kittyPushed_ && inputModesSet_ && state_ == TtyState::kDrawing) {
    kittyPushed_ = true;
    SignalPipe::SetKeysPushed(true);
    writeAll(conversation_.pushKittyKeys());
  }
}

std::string TtyTerminal::inputModesOn() {
  if (!converses() || inputModesSet_) return {};
  inputModesSet_ = true;
  std::string bytes = std::string(kMetaSendsEscapeOn) + std::string(kBracketedPasteOn);
  if (conversation_.capabilities().kittyKeyboardFlags) {
    kittyPushed_ = true;
    SignalPipe::SetKeysPushed(true);
    bytes += conversation_.pushKittyKeys();
  }
  return bytes;
}

std::string TtyTerminal::inputModesOff() {
  if (!inputModesSet_) return {};
  inputModesSet_ = false;
  std::string bytes;
  if (kittyPushed_) {
    kittyPushed_ = false;
    SignalPipe::SetKeysPushed(false);
    bytes += conversation_.popKittyKeys();
  }
  return bytes + std::string(kBracketedPasteOff) + std::string(kMetaSendsEscapeRestore);
}

void TtyTerminal::setFieldOpen(bool open) {
  fieldOpen_ = open;
  // In a field, a character with the high bit is the character typed (é); elsewhere it is
  // the Alt form of a key that a stock xterm sends.
  if (inIsTty_) conversation_.decoder().setMetaAsAlt(!open);
}

}  // namespace vox
