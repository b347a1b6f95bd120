#include "console/screen/keys.hpp"

#include <string_view>

#include "console/screen/ascii.hpp"

namespace vox {

std::uint8_t AltScanCode(char c) {
  // The three letter rows of the keyboard, each with the scan code of its first key.
  struct Row {
    std::string_view letters;
    std::uint8_t first;
  };
  static constexpr Row kRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  static constexpr std::string_view kDigitRow = "1234567890-=";

  const char upper = UpperAscii(c);
  for (const Row& row : kRows) {
    if (auto at = row.letters.find(upper); at != std::string_view::npos) {
      return static_cast<std::uint8_t>(row.first + at);
    }
  }
  if (auto at = kDigitRow.find(c); at != std::string_view::npos) {
    return static_cast<std::uint8_t>(scan::kAlt1 + at);
  }
  return 0;
}

}  // namespace vox
