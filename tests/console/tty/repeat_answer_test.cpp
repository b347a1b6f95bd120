// The terminal on a real pseudo-terminal: it asks whether the terminal repeats a glyph of
// several bytes, takes the answer out of the keys, and repeats such glyphs only when told so.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/tty/repeat_probe.hpp"
#include "console/tty/tty_terminal.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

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

TEST(RepeatAnswer, TakenOutOfTheKeysAndObeyed) {
  struct Case {
    const char* answers;
    bool oneByte, wide;  // repeated
  };
  const Case cases[] = {
      {"\x1b[1;4R\x1b[1;4R", true, true},    // xterm
      {"\x1b[1;4R\x1b[1;2R", true, false},   // tmux
      {"\x1b[1;2R\x1b[1;2R", false, false},  // a terminal without REP
  };
  for (const Case& k : cases) {
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, {"xterm-256color", 25});
    EXPECT_NE(pty.readUntil(RepeatProbe()).find(RepeatProbe()), std::string::npos);
    ConsoleMachine m;
    terminal.present(m.screen());
    pty.answer(std::string(k.answers) + "k");
    const std::optional<Key> key = terminal.readKey(std::chrono::milliseconds(5000));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->ch, 'k') << k.answers;  // the answers are no keys
    m.con.MoveCursor(3, 1);
    m.con.PrintText(std::string(80, '='));
    m.con.MoveCursor(4, 1);
    m.con.PrintText(std::string(80, '\xB0'));
    terminal.present(m.screen());
    const std::string frame = pty.readUntil(Repeat("\xe2\x96\x91", 2));
    EXPECT_EQ(frame.find("=\x1b[79b") != std::string::npos, k.oneByte) << k.answers;
    EXPECT_EQ(frame.find("\xe2\x96\x91\x1b[79b") != std::string::npos, k.wide) << k.answers;
  }
}

}  // namespace
}  // namespace vox::test
