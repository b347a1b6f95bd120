#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "console/terminal/terminal.hpp"

namespace vox {

// A WaitKey with no scripted key left: a headless run has nothing more to answer with. Not a
// std::exception, so that the run's own handler of program faults lets it pass.
struct ScriptExhausted {};

// A terminal without a display: keys come from a script, `present` keeps a copy of the cells.
// It never blocks, so scripted runs are as fast as the code. A polling loop that the script
// never answers ends with ScriptExhausted instead of spinning for ever.
class MemoryTerminal final : public Terminal {
 public:
  explicit MemoryTerminal(bool interactive = true) : interactive_(interactive) {}

  // Each character of `chars` is one ordinary key.
  void type(std::string_view chars);
  void press(Key key) { keys_.push_back(key); }
  void pressExtended(std::uint8_t scanCode) { keys_.push_back(Key::Extended(scanCode)); }
  // A moment with no key: the next poll finds nothing (and the console shows its screen).
  void idle() { keys_.push_back(std::nullopt); }
  std::size_t keysLeft() const { return keys_.size(); }

  void present(const Screen& screen) override;
  std::optional<Key> readKey(std::chrono::milliseconds wait) override;
  void beep() override { ++beeps_; }
  bool interactive() const override { return interactive_; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override { ++discards_; }
  void setFieldOpen(bool open) override { fieldOpen_ = open; }

  const Screen& shown() const { return shown_; }
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }
  int discards() const { return discards_; }
  // Whether a field is taking keys now.
  bool fieldOpen() const { return fieldOpen_; }
  // The waits the program asked for, one entry a read that found no key.
  const std::vector<std::chrono::milliseconds>& idleWaits() const { return idleWaits_; }

 private:
  bool interactive_;
  bool fieldOpen_ = false;
  std::deque<std::optional<Key>> keys_;  // nothing: a moment with no key
  Screen shown_;
  int presents_ = 0;
  int beeps_ = 0;
  int discards_ = 0;
  long emptyReads_ = 0;
  std::vector<std::chrono::milliseconds> idleWaits_;
};

}  // namespace vox
