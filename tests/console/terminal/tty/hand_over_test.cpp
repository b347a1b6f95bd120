// Lending the terminal to another program on a real pseudo-terminal: the other program starts
// in the host's modes, never in the program's, and a signal that ends the program while it
// starts still reaches it. Sharing a terminal with a real interpreter is proved end to end
// (tests/e2e/ending_test.py).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "console/terminal/tty/pty_pair.hpp"
#include "console/terminal/tty/tty_terminal.hpp"

namespace vox::test {
namespace {

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios ModesOf(int fd) {
  termios modes{};
  EXPECT_EQ(tcgetattr(fd, &modes), 0);
  return modes;
}

// A process in a group of its own that waits to be ended.
pid_t StartSleeper() {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    for (;;) pause();
  }
  setpgid(child, child);
  return child;
}

TEST(HandOver, TheOtherProgramStartsInTheHostsModesAndTheProgramsComeBackAfter) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  TtyTerminal terminal(pty.program, pty.program, {"xterm-256color", 25});
  const termios raw = ModesOf(pty.program);
  ASSERT_FALSE(SameModes(raw, host));

  termios seenAtStart{};
  pid_t child = -1;
  EXPECT_GT(terminal.handOver([&] {
    seenAtStart = ModesOf(pty.program);
    return child = StartSleeper();
  }),
            0);
  EXPECT_TRUE(SameModes(seenAtStart, host));
  EXPECT_TRUE(SameModes(ModesOf(pty.program), host));                          // while it runs
  EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[?25h"), std::string::npos);  // cursor shown

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  terminal.takeBack();
  EXPECT_TRUE(SameModes(ModesOf(pty.program), raw));
}

TEST(HandOver, AProgramThatCannotStartLeavesTheTerminalAsItWas) {
  PtyPair pty;
  TtyTerminal terminal(pty.program, pty.program, {"xterm-256color", 25});
  const termios raw = ModesOf(pty.program);
  EXPECT_EQ(terminal.handOver([] { return -ENOENT; }), -ENOENT);
  EXPECT_TRUE(SameModes(ModesOf(pty.program), raw));
  // the cursor hidden and autowrap off again, after the shown cursor meant for the other one
  const std::string shown = pty.readUntil("\x1b[?25h\x1b[?25l\x1b[?7l");
  EXPECT_NE(shown.find("\x1b[?25h\x1b[?25l\x1b[?7l"), std::string::npos);
  terminal.takeBack();  // nothing to take back
  EXPECT_TRUE(SameModes(ModesOf(pty.program), raw));
}

// A signal whose default ends the process, sent the moment the other program has started and
// before the program knows its group, still reaches that group before the program ends.
TEST(HandOver, ASignalThatComesWhileTheOtherProgramStartsIsPassedOn) {
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t tester = fork();
  ASSERT_GE(tester, 0);
  if (tester == 0) {
    close(told[0]);
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, {"xterm-256color", 25});
    terminal.handOver([&] {
      const pid_t child = fork();
      if (child == 0) {
        setpgid(0, 0);
        struct sigaction say {};
        say.sa_handler = [](int) {
          [[maybe_unused]] ssize_t n = write(3, "U", 1);
          _exit(0);
        };
        sigemptyset(&say.sa_mask);
        sigaction(SIGUSR1, &say, nullptr);
        dup2(told[1], 3);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        alarm(10);  // never left behind, even when it is never told
        for (;;) pause();
      }
      setpgid(child, child);
      close(told[1]);
      raise(SIGUSR1);
      return child;
    });
    _exit(0);  // not reached: the signal ends the program
  }
  close(told[1]);
  int status = 0;
  ASSERT_EQ(waitpid(tester, &status, 0), tester);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << status;

  pollfd fd{told[0], POLLIN, 0};
  char got = 0;
  ASSERT_EQ(poll(&fd, 1, 5000), 1) << "the other program was never told";
  EXPECT_EQ(read(told[0], &got, 1), 1);
  EXPECT_EQ(got, 'U');
  close(told[0]);
}

}  // namespace
}  // namespace vox::test
