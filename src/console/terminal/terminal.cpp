#include "console/terminal/terminal.hpp"

#include <poll.h>

#include <algorithm>

#include "console/screen/errors.hpp"
#include "console/terminal/child_process.hpp"

namespace vox {
namespace {

// How long a child that still runs when its loan ends is given to end: it has been passed
// the signal that ends the program, or the program is failing around it.
constexpr std::chrono::milliseconds kGrace{500};

// How much of the child's output one look takes: the console shows it as it comes.
constexpr std::size_t kMostPerRead = 512;

int PollMs(std::chrono::milliseconds wait) {
  return wait == KeySource::kForever ? -1
                                     : static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                           wait.count(), 0, 1 << 30));
}

}  // namespace

TerminalLoan::TerminalLoan(std::unique_ptr<ChildProcess> child, LoanKeeper* keeper)
    : child_(std::move(child)), keeper_(keeper) {}

TerminalLoan::TerminalLoan(TerminalLoan&& other) noexcept
    : child_(std::move(other.child_)),
      keeper_(other.keeper_),
      childEnded_(other.childEnded_),
      outputEnded_(other.outputEnded_),
      leftToRead_(other.leftToRead_),
      givenBack_(other.givenBack_) {
  other.givenBack_ = true;
}

TerminalLoan::~TerminalLoan() {
  if (!child_ || givenBack_) return;
  if (!childEnded_) child_->awaitEnd(kGrace);
  try {
    giveBack();
  } catch (...) {
    // Already on the way out: whatever ends the run is on its way up.
  }
}

bool TerminalLoan::await(int fd, std::chrono::milliseconds wait) {
  if (keeper_) return keeper_->awaitOutput(fd, wait);
  pollfd pfd{fd, POLLIN, 0};
  poll(&pfd, fd >= 0 ? 1 : 0, PollMs(wait));
  return false;
}

TerminalLoan::Output TerminalLoan::readOutput(std::string& into, std::chrono::milliseconds wait) {
  if (childEnded_ && !outputOpen()) return Output::kEnded;
  const bool open = outputOpen();
  if (await(open ? child_->outputFd() : -1, wait)) throw ProgramEnd{0};
  Output found = open ? Output::kNone : Output::kClosed;
  if (open) {
    if (const auto n =
            child_->read(into, std::min(kMostPerRead, leftToRead_.value_or(kMostPerRead)))) {
      if (*n > 0) found = Output::kSome;
      if (leftToRead_) *leftToRead_ -= *n;
    } else {
      outputEnded_ = true;
      found = Output::kClosed;
    }
  }
  if (!childEnded_ && child_->ended()) {
    childEnded_ = true;
    // All it wrote is in the pipe now.
    if (outputOpen()) leftToRead_ = child_->waiting();
  }
  return found != Output::kSome && childEnded_ && !outputOpen() ? Output::kEnded : found;
}

void TerminalLoan::giveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  if (keeper_) keeper_->takeBack();
}

Started<TerminalLoan> Terminal::lend(const ChildProgram& program) {
  Started<ChildProcess> child = ChildProcess::Start(program, -1);
  if (!child) return StartRefused{child.error()};
  return TerminalLoan(std::make_unique<ChildProcess>(std::move(child.value())), nullptr);
}

}  // namespace vox
