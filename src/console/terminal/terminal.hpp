#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "console/screen/keys.hpp"
#include "console/screen/screen.hpp"

namespace vox {

// What the console needs of a display and a keyboard. The console owns every rule of the
// screen; a terminal only shows cells and hands over keys.
class Terminal {
 public:
  static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

  virtual ~Terminal() = default;

  // Show these cells, the cursor and its visibility.
  virtual void present(const Screen& screen) = 0;
  // The next key, waiting at most `wait` for one (kForever: until one comes). May throw
  // ProgramEnd when the program is told to end while it waits.
  virtual std::optional<Key> readKey(std::chrono::milliseconds wait) = 0;
  virtual void beep() = 0;

  // False when the keyboard or the screen is redirected: the fatal error report then asks for
  // no key.
  virtual bool interactive() const = 0;
  // A short pause, after which every key typed ahead is dropped.
  virtual void pauseAndDiscardTypeAhead(std::chrono::milliseconds pause) = 0;

  // Another program (a command interpreter) may share the keyboard and the glass while it
  // runs. The descriptor it may read keys from, or -1 when the keys do not come from a
  // terminal.
  virtual int keyboardFd() const { return -1; }
  // Lends the keyboard and the glass to the program that `start` starts, until takeBack():
  // the host's own modes and a shown cursor, as for a suspend, in place before it starts so
  // that it never sees the program's. `start` returns the new process group, or a negative
  // errno when nothing started (the terminal is then kept). A signal that ends the program
  // while it is lent, also one that comes while it starts, is passed on to that group first.
  virtual int handOver(const std::function<int()>& start) { return start(); }
  // Takes them back: the program's own modes, and every cell shown again.
  virtual void takeBack() {}
  // Waits up to `wait` until `fd` has something to read (-1: for the time only). Returns the
  // signal that asks the program to end, should one come first, else 0.
  virtual int waitReadable(int fd, std::chrono::milliseconds wait);

  // The run is over: the host's modes go back now, before the last screen is shown, so that
  // an output that blocks or fails cannot keep the terminal in the program's modes.
  virtual void endRun() {}
};

}  // namespace vox
