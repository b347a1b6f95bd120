// The terminal on a real pseudo-terminal: it asks whether the terminal repeats a glyph of
// several bytes, takes the answer out of the keys, and repeats such glyphs only when told so.
#include <gtest/gtest.h>

#include "console/terminal/tty/pty_pair.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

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
