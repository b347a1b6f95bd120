#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen/keys.hpp"
#include "console/screen/screen.hpp"

namespace vox {

// The terminal seam, cut by what its callers need: the console shows cells on a Display and
// takes keys from a KeySource; the command interpreter borrows the whole terminal for a child
// program through a TerminalLoan. The console owns every rule of the screen; a terminal only
// shows cells, hands over keys and can be lent.

// Where the screen is shown.
class Display {
 public:
  virtual ~Display() = default;

  // Show these cells, the cursor and its visibility.
  virtual void present(const Screen& screen) = 0;
  virtual void beep() = 0;
  // False when the keyboard or the screen is redirected: the fatal error report then asks for
  // no key.
  virtual bool interactive() const = 0;
};

// Where the keys come from.
class KeySource {
 public:
  static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

  virtual ~KeySource() = default;

  // The next key, waiting at most `wait` for one (kForever: until one comes). May throw
  // ProgramEnd when the program is told to end while it waits.
  virtual std::optional<Key> readKey(std::chrono::milliseconds wait) = 0;
  // A short pause, after which every key typed ahead is dropped.
  virtual void pauseAndDiscardTypeAhead(std::chrono::milliseconds pause) = 0;
  // Whether the program has been told to end (a signal), looked at without waiting: for work
  // that goes on long between two waits. A resize or a stop that came meanwhile is seen to.
  virtual bool endAsked() { return false; }
  // Whether a text field is taking keys. Then a paste arrives as the characters it holds, as
  // if typed (line ends and control characters left out, so that it never accepts the
  // field), and a character with the high bit that a terminal sends for Alt is that
  // character; without a field a paste is dropped whole and that form is Alt with the key.
  virtual void setFieldOpen(bool open) { (void)open; }
};

// Why something could not be started: the DOS error number that stands for the host's reason
// (7 when the host lacked the memory or the processes, 5 for any other).
struct StartRefused {
  int dosError;
};

// What a start gives: the thing started, or the DOS error number of why it did not start.
template <typename T>
class Started {
 public:
  Started(T value) : value_(std::move(value)) {}
  Started(StartRefused refused) : error_(refused.dosError) {}

  explicit operator bool() const { return value_.has_value(); }
  T& value() { return *value_; }
  // The DOS error number when nothing started.
  int error() const { return error_; }

 private:
  std::optional<T> value_;
  int error_ = 0;
};

// A program to start with the terminal on loan.
struct ChildProgram {
  std::string path;                    // the host's name of the program, UTF-8
  std::vector<std::string> arguments;  // those after its own name, UTF-8
  int folder = -1;                     // the open host folder it starts in (a descriptor)
};

class ChildProcess;
class LoanKeeper;

// The terminal on loan to a child program, as a scoped guard: while it lives the child has the
// keyboard and the glass in the host's own modes, as after a suspend, and a signal that ends
// the program is passed on to the child first. Its end takes the terminal back, the program's
// modes and every cell shown again, on every path: giveBack() where the caller can still hear
// of a failure, the destructor otherwise (after giving a child that still runs a moment to
// end, as one does that was passed a signal).
class TerminalLoan {
 public:
  // What a look at the child's output found.
  enum class Output {
    kSome,    // bytes, appended
    kNone,    // nothing in the time waited
    kClosed,  // the output has closed, but the child still runs
    kEnded,   // the child has ended and all it wrote before its end has been read
  };

  // The back end's constructor: `keeper` nothing when no terminal was lent (the child's input
  // is then empty, and only the time ends a wait).
  TerminalLoan(std::unique_ptr<ChildProcess> child, LoanKeeper* keeper);
  TerminalLoan(TerminalLoan&& other) noexcept;
  TerminalLoan& operator=(TerminalLoan&&) = delete;
  ~TerminalLoan();

  // Waits up to `wait` for what the child writes and appends what has come to `into`. Once
  // the child has ended, only what it wrote before is read: a program it left running may
  // hold the output open for ever. Throws ProgramEnd when a signal that ends the program
  // comes; the child's process group has had it first.
  Output readOutput(std::string& into, std::chrono::milliseconds wait);
  // Takes the terminal back now. May throw ProgramEnd, as a drawing may.
  void giveBack();

 private:
  bool outputOpen() const { return !outputEnded_ && leftToRead_ != 0u; }
  bool await(int fd, std::chrono::milliseconds wait);

  std::unique_ptr<ChildProcess> child_;
  LoanKeeper* keeper_;
  bool childEnded_ = false;
  bool outputEnded_ = false;
  // Once the child has ended: how much of what it wrote is still to read.
  std::optional<std::size_t> leftToRead_;
  bool givenBack_ = false;
};

// What can lend the terminal to a child program.
class TerminalLender {
 public:
  virtual ~TerminalLender() = default;

  // Starts `program` in a process group of its own with the terminal on loan: its standard
  // input is the keyboard (empty when the keys do not come from a terminal), its standard
  // output and error come back through the loan, and the host's modes are in place before it
  // starts, so that it never sees the program's. A signal that ends the program, also one that
  // comes while the child starts, is passed on to the child's group first.
  virtual Started<TerminalLoan> lend(const ChildProgram& program) = 0;
};

// A whole terminal as a back end offers it: the program's front door holds one and gives the
// console its display and keys, the command interpreter its loans.
class Terminal : public Display, public KeySource, public TerminalLender {
 public:
  // Without a terminal to lend: the child's input is empty and its output comes back all the
  // same.
  Started<TerminalLoan> lend(const ChildProgram& program) override;

  // The run is over: the host's modes go back now, before the last screen is shown, so that
  // an output that blocks or fails cannot keep the terminal in the program's modes.
  virtual void endRun() {}
};

}  // namespace vox
