#pragma once
// A real pseudo-terminal for the terminal's tests.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace vox::test {

// A pseudo-terminal pair: the program's side and the side a terminal would read and answer.
struct PtyPair {
  int terminal = -1, program = -1;
  PtyPair() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    EXPECT_EQ(openpty(&terminal, &program, nullptr, nullptr, &size), 0);
  }
  ~PtyPair() {
    close(terminal);
    close(program);
  }
  // What the program has written, until it holds `wanted` (or a few seconds pass).
  std::string readUntil(const std::string& wanted) {
    std::string out;
    for (int i = 0; i < 100 && out.find(wanted) == std::string::npos; ++i) {
      pollfd fd{terminal, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void answer(const std::string& bytes) {
    EXPECT_EQ(write(terminal, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

}  // namespace vox::test
