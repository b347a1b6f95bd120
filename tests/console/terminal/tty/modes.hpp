#pragma once
// The modes of a terminal, as the tests of the terminal's states compare them.
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>

namespace vox::test {

inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

inline termios ModesOf(int fd) {
  termios modes{};
  EXPECT_EQ(tcgetattr(fd, &modes), 0);
  return modes;
}

// The program's own modes: no echo, no line editing, but the keyboard's signal keys on.
inline bool RawModes(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON)) == 0 && (modes.c_lflag & ISIG) != 0;
}

}  // namespace vox::test
