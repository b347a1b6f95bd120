#pragma once

#include <chrono>
#include <optional>

#include "console/keys.hpp"
#include "console/screen.hpp"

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
};

// The time of day.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double secondsSinceMidnight() = 0;
};

class SystemClock final : public Clock {
 public:
  double secondsSinceMidnight() override;
};

}  // namespace vox
