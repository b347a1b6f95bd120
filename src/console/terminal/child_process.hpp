#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "console/terminal/terminal.hpp"

namespace vox {

// A child program on a POSIX host: a process that leads a process group of its own, and the
// read end of the pipe its standard output and error go into. The terminal's back ends lend
// the terminal to one; nothing above the terminal sees its process or its descriptors.
class ChildProcess {
 public:
  // Starts `program` in its folder, in a new process group, with standard input on `keyboard`
  // (-1: empty) and its output into a pipe; every signal at its default and none blocked,
  // whatever this program does with them. The host's reason when it cannot start becomes its
  // DOS error number here.
  static Started<ChildProcess> Start(const ChildProgram& program, int keyboard);
  // Why the program at `path` could not be started: it is no ordinary file, or the host's
  // errno says why not; nothing when it can be. Asked before anything runs, so that a
  // mistyped interpreter is named at once.
  struct NotStartable {
    bool noProgramFile = false;
    int hostErrno = 0;
  };
  static std::optional<NotStartable> WhyNotStartable(const std::string& path);

  // Takes on a process that leads its own group, and the read end of its output (-1: none).
  ChildProcess(int process, int output);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();  // closes the output; the process is left to run

  int processGroup() const { return process_; }
  // The read end of the output, -1 when there is none.
  int outputFd() const { return output_; }

  // Reads what the output holds now, without waiting, at most `most` bytes, appended to
  // `into`. How many came (0: none yet), or nothing once the output has ended.
  std::optional<std::size_t> read(std::string& into, std::size_t most);
  // How many bytes the output holds now.
  std::size_t waiting() const;
  // Whether the process has ended (and is reaped). One that stopped, as a process does that
  // read the terminal before it had it on loan, is let go on.
  bool ended();
  // Gives the process `grace` to end.
  void awaitEnd(std::chrono::milliseconds grace);

 private:
  int process_;
  int output_;
};

// The back end's side of a loan, which only TerminalLoan calls.
class LoanKeeper {
 public:
  // Waits up to `wait` until `fd` has something to read (-1: for the time only). True when a
  // signal that asks the program to end came first; the child's group has had it.
  virtual bool awaitOutput(int fd, std::chrono::milliseconds wait) = 0;
  // Takes the keyboard and the glass back: the program's modes, every cell shown again.
  virtual void takeBack() = 0;

 protected:
  ~LoanKeeper() = default;
};

}  // namespace vox
