/*
 * Replays scripted keys for headless runs and records what the console was shown.
 */
#include "console/terminal/memory_terminal.hpp"

namespace vox {

void MemoryTerminal::type(std::string_view chars) {
  for (char c : chars) keys_.push_back(Key::Char(static_cast<std::uint8_t>(c)));
}

void MemoryTerminal::present(const Screen& screen) {
  shown_ = screen;
  ++presents_;
}

std::optional<Key> MemoryTerminal::readKey(std::chrono::milliseconds wait) {
  constexpr long kMostEmptyPolls = 1'000'000;
  // A wait for ever skips the moments without a key.
  while (wait == kForever && !keys_.empty() && !keys_.front()) keys_.pop_front();
  if (keys_.empty()) {
    // A wait for ever with no key left, or more than a million empty polls in a row, ends the run;
    // any key read resets the count.
    if (wait == kForever || ++emptyReads_ > kMostEmptyPolls) throw ScriptExhausted();
    if (idleWaits_.size() < 1000) idleWaits_.push_back(wait);
    return std::nullopt;
  }
  emptyReads_ = 0;
  const std::optional<Key> key = keys_.front();
  keys_.pop_front();
  if (!key) idleWaits_.push_back(wait);
  return key;
}

}  // namespace vox
