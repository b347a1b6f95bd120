/*
 * Consumes the script from the front: keys by readKey and marks by saveMarksLeft, each mark
 * pairing its name with the screen last given to present.
 */
#include "tools/shot/shot_terminal.hpp"

#include <algorithm>

#include "console/terminal/memory_terminal.hpp"

namespace vox {

std::optional<Key> ShotTerminal::readKey(std::chrono::milliseconds wait) {
  if (wait.count() > 0) {
    saveMarksLeft();
    if (steps_.empty()) throw ScriptExhausted();
  }
  // A quick look (zero wait) never passes a mark: it reports no key and leaves the mark for the
  // next read that may wait.
  if (steps_.empty() || steps_.front().isMark()) return std::nullopt;
  const Key key = steps_.front().key;
  steps_.pop_front();
  return key;
}

void ShotTerminal::saveMarksLeft() {
  while (!steps_.empty() && steps_.front().isMark()) {
    shots_.push_back({steps_.front().mark, shown_});
    steps_.pop_front();
  }
}

std::size_t ShotTerminal::keysLeft() const {
  return static_cast<std::size_t>(
      std::count_if(steps_.begin(), steps_.end(), [](const ScriptStep& s) { return !s.isMark(); }));
}

}  // namespace vox
