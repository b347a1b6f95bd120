#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/terminal/terminal.hpp"
#include "tools/shot/key_script.hpp"

namespace vox {

// A screen saved at a mark of a key script.
struct Shot {
  std::string name;
  Screen screen;
};

// A terminal without a display that answers the program from a key script. A mark saves the
// screen as the program shows it when it next waits for a key: the console always shows its
// screen before it waits, so a mark is taken only by a read that may wait, never by the
// quick look for a key that comes first in a polling loop. When the script has no key left,
// the run stops with ScriptExhausted.
class ShotTerminal final : public Terminal {
 public:
  explicit ShotTerminal(const std::vector<ScriptStep>& steps)
      : steps_(steps.begin(), steps.end()) {}

  void present(const Screen& screen) override { shown_ = screen; }
  std::optional<Key> readKey(std::chrono::milliseconds wait) override;
  void beep() override {}
  // As on a terminal: the fatal error report asks for its key.
  bool interactive() const override { return true; }
  // The keys of a script are answers, not keys typed ahead: none is dropped.
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}

  // Saves the screen shown for the marks at the front of the script; after the program's
  // end, for the marks that follow its last key.
  void saveMarksLeft();
  std::size_t keysLeft() const;
  const std::vector<Shot>& shots() const { return shots_; }

 private:
  std::deque<ScriptStep> steps_;
  Screen shown_;
  std::vector<Shot> shots_;
};

}  // namespace vox
