#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace vox {

// The longest wait for the rest of a key's sequence that ESCDELAY may ask for.
inline constexpr int kLongestEscDelayMs = 10000;

// ESCDELAY as the terminal and the settings check both read it: decimal digits only, 0 to
// kLongestEscDelayMs milliseconds; nothing for any other text.
inline std::optional<int> EscDelayMs(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms > kLongestEscDelayMs) {
    return std::nullopt;
  }
  return ms;
}

}  // namespace vox
