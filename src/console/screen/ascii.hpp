#pragma once

#include <string>
#include <string_view>

namespace vox {

// Upper case as DOS makes it: the letters a to z only; every other code stays.
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

}  // namespace vox
