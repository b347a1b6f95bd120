#pragma once

#include <string_view>

namespace vox {

// The program's output (a terminal, a pipe or a file), written so that a full pipe or a
// terminal that takes nothing never holds the program where a signal cannot reach it: every
// write is tried without blocking, and a wait for room is a poll that a signal ends.
//
// Where it can, it writes through a descriptor of its own, opened again with O_NONBLOCK on the
// same terminal or pipe, so that the flags of the descriptor shared with the shell never
// change; elsewhere it sets O_NONBLOCK on the shared one for each write only.
class TerminalOutput {
 public:
  enum class Result {
    kWritten,  // every byte
    kSignal,   // a signal came while the output had no room; the rest is still to write
    kBlocked,  // the output has no room and waiting was not asked for
    kBroken,   // nobody reads the output any more (EPIPE)
    kFailed,   // another error; error() tells which
  };

  explicit TerminalOutput(int fd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Writes `rest`, taking what was written off its front. With `wait`, waits for room as long
  // as `signalFd` (-1: none) has nothing to read. Once the output is gone, nothing is written
  // and its end is told again.
  Result write(std::string_view& rest, int signalFd, bool wait);

  // Whether the output has broken or failed: nothing more is written to it.
  bool gone() const { return gone_; }
  // The errno of the failure, when it failed other than by breaking; 0 otherwise.
  int error() const { return error_; }
  // A descriptor of the output that never blocks, for a signal handler's last bytes; -1 when
  // there is none.
  int nonblockingFd() const { return own_; }
  // The output's file status flags as they were, for a handler to put back: a write may be
  // interrupted while O_NONBLOCK is set on the shared descriptor.
  int sharedFd() const { return fd_; }
  int sharedFlags() const { return flags_; }

 private:
  // One write that does not block.
  long writeOnce(std::string_view bytes);
  Result writeSome(std::string_view& rest, int signalFd, bool wait);

  int fd_;
  int own_ = -1;   // our own nonblocking descriptor of the same output, or -1
  int flags_ = 0;  // the shared descriptor's status flags
  bool toggle_;    // set O_NONBLOCK around each write on the shared descriptor
  bool gone_ = false;
  int error_ = 0;
};

}  // namespace vox
