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

// A value from outside (a setting, a name) as it may be shown on a terminal: each control
// character as "?", so that no value can send the terminal a command. Other bytes stay, so
// that a folder's UTF-8 name reads as it is.
inline std::string WithoutControls(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

}  // namespace vox
