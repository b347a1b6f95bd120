// Lending the terminal to a child program on a real pseudo-terminal: the child starts in the
// host's modes, never in the program's, reads the keyboard, and its output comes back; a signal
// that ends the program, also while the child starts, reaches the child first; and the loan
// gives the terminal back on every path. Sharing a terminal with a real interpreter is proved
// end to end (tests/e2e/ending_test.py).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "console/screen/errors.hpp"
#include "console/terminal/tty/modes.hpp"
#include "console/terminal/tty/pty_pair.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "dos_machine.hpp"

namespace vox::test {
namespace {

const TtyTerminal::Settings kXterm{"xterm-256color", 25};

// What the program writes when it lends the glass, then when it draws on it again: its input
// modes undone (paste brackets off, Alt as before), the cursor shown and autowrap on for the
// child; then what the child may have left undone (the normal screen, no scroll region, the
// default character set and colours), the cursor hidden, autowrap off and the modes set again.
constexpr const char* kLentThenBack =
    "\x1b[?2004l\x1b[?1036;1039r\x1b[?7h\x1b[?25h"
    "\x1b[?1049l\x1b[r\x1b(B\x0f\x1b[0m\x1b[?25l\x1b[?7l\x1b[?1036;1039s\x1b[?1036;1039h\x1b[?"
    "2004h";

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

// Everything the child writes, until it has ended.
std::string OutputOf(TerminalLoan& loan) {
  std::string output;
  for (int looks = 0; looks < 200; ++looks) {
    if (loan.readOutput(output, std::chrono::milliseconds(50)) == TerminalLoan::Output::kEnded) {
      return output;
    }
  }
  ADD_FAILURE() << "the child never ended; it wrote: " << output;
  return output;
}

// What `stty -g` says of the terminal with the host's modes.
std::string HostSttyOf(int fd) {
  const std::string command = std::string("stty -g < ") + ttyname(fd);
  FILE* stty = popen(command.c_str(), "r");
  std::string said;
  char buffer[512];
  while (stty && std::fgets(buffer, sizeof buffer, stty)) said += buffer;
  if (stty) pclose(stty);
  return said;
}

TEST(TerminalLoan, TheChildStartsInTheHostsModesAndTheProgramsComeBackAfter) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  const termios raw = ModesOf(pty.program);
  ASSERT_FALSE(SameModes(raw, host));

  termios seenAtStart{};
  pid_t child = -1;
  int keyboard = -2;
  Started<TerminalLoan> started = terminal.lendTo([&](int fd) {
    seenAtStart = ModesOf(pty.program);
    keyboard = fd;
    return Started<ChildProcess>(ChildProcess(child = StartSleeper(), -1));
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(keyboard, pty.program);
  EXPECT_TRUE(SameModes(seenAtStart, host));
  EXPECT_TRUE(SameModes(ModesOf(pty.program), host));                          // while it runs
  EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[?25h"), std::string::npos);  // cursor shown
  EXPECT_EQ(terminal.state(), TtyState::kLent);

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  started.value().giveBack();
  EXPECT_TRUE(SameModes(ModesOf(pty.program), raw));
  EXPECT_EQ(terminal.state(), TtyState::kDrawing);
}

TEST(TerminalLoan, TheChildReadsTheKeyboardInTheHostsModesAndItsOutputComesBack) {
  if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh";
  PtyPair pty;
  const std::string host = HostSttyOf(pty.program);
  ASSERT_FALSE(host.empty());
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  ScratchFolder folder;
  const int where = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Started<TerminalLoan> started = terminal.lend({"/bin/sh", {"-c", "stty -g; pwd -P >&2"}, where});
  ASSERT_TRUE(started);
  // stty reads the modes of its standard input: the keyboard, as the host had it.
  EXPECT_EQ(OutputOf(started.value()),
            host + std::filesystem::canonical(folder.path()).string() + "\n");
  started.value().giveBack();
  EXPECT_TRUE(RawModes(ModesOf(pty.program)));
  close(where);
}

TEST(TerminalLoan, AChildThatCannotStartLeavesTheTerminalAsItWas) {
  struct Case {
    const char* what;
    std::function<Started<TerminalLoan>(TtyTerminal&)> lend;
    int error;
  };
  const Case cases[] = {
      {"a program that does not exist",
       [](TtyTerminal& t) {
         return t.lend({"/nonexistent/command.com", {"/C", "DIR"}, -1});
       },
       err::kIllegalFunctionCall},
      {"a host out of processes",
       [](TtyTerminal& t) {
         return t.lendTo(
             [](int) { return Started<ChildProcess>(StartRefused{err::kOutOfMemory}); });
       },
       err::kOutOfMemory},
  };
  for (const Case& k : cases) {
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    const termios raw = ModesOf(pty.program);
    Started<TerminalLoan> started = k.lend(terminal);
    EXPECT_FALSE(started) << k.what;
    EXPECT_EQ(started.error(), k.error) << k.what;
    EXPECT_TRUE(SameModes(ModesOf(pty.program), raw)) << k.what;
    EXPECT_EQ(terminal.state(), TtyState::kDrawing) << k.what;
    // the cursor hidden and autowrap off again, after the shown cursor meant for the child
    EXPECT_NE(pty.readUntil(kLentThenBack).find(kLentThenBack), std::string::npos) << k.what;
  }
}

TEST(TerminalLoan, GivesTheTerminalBackOnEveryPath) {
  if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh";
  struct Case {
    const char* path;
    std::function<void(TerminalLoan&)> use;
  };
  const Case cases[] = {
      {"given back", [](TerminalLoan& loan) { loan.giveBack(); }},
      {"left early", [](TerminalLoan&) {}},
      {"left by a failure", [](TerminalLoan&) { throw std::runtime_error("failed"); }},
      {"left by the program's end", [](TerminalLoan&) { throw ProgramEnd{0}; }},
  };
  for (const Case& k : cases) {
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    try {
      Started<TerminalLoan> started = terminal.lend({"/bin/sh", {"-c", "exit 0"}, -1});
      ASSERT_TRUE(started) << k.path;
      EXPECT_EQ(terminal.state(), TtyState::kLent) << k.path;
      k.use(started.value());
    } catch (const std::runtime_error&) {
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(terminal.state(), TtyState::kDrawing) << k.path;
    EXPECT_TRUE(RawModes(ModesOf(pty.program))) << k.path;
    EXPECT_NE(pty.readUntil(kLentThenBack).find(kLentThenBack), std::string::npos) << k.path;
  }
}

TEST(TerminalLoan, ASignalThatEndsTheProgramReachesTheChildFirstAndEndsTheWait) {
  if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh";
  PtyPair pty;
  ScratchFolder folder;
  const std::string told = (folder / "told").string();
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  {
    Started<TerminalLoan> started = terminal.lend(
        {"/bin/sh",
         {"-c", "trap 'echo TERM > \"$1\"; exit 0' TERM; echo ready; while :; do sleep 0.05; done",
          "sh", told},
         -1});
    ASSERT_TRUE(started);
    std::string output;
    while (output.find("ready") == std::string::npos) {
      ASSERT_NE(started.value().readOutput(output, std::chrono::milliseconds(5000)),
                TerminalLoan::Output::kEnded);
    }
    raise(SIGTERM);
    EXPECT_THROW(started.value().readOutput(output, KeySource::kForever), ProgramEnd);
  }  // the child is given its moment to end
  EXPECT_EQ(folder.read("told"), "TERM\n");
  EXPECT_EQ(terminal.state(), TtyState::kDrawing);
}

// A signal whose default ends the process, sent the moment the child has started and before
// the program knows its group, still reaches that group before the program ends.
TEST(TerminalLoan, ASignalThatComesWhileTheChildStartsIsPassedOn) {
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t tester = fork();
  ASSERT_GE(tester, 0);
  if (tester == 0) {
    close(told[0]);
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    Started<TerminalLoan> started = terminal.lendTo([&](int) {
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
      return Started<ChildProcess>(ChildProcess(child, -1));
    });
    _exit(0);  // not reached: the signal ends the program
  }
  close(told[1]);
  int status = 0;
  ASSERT_EQ(waitpid(tester, &status, 0), tester);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << status;

  pollfd fd{told[0], POLLIN, 0};
  char got = 0;
  ASSERT_EQ(poll(&fd, 1, 5000), 1) << "the child was never told";
  EXPECT_EQ(read(told[0], &got, 1), 1);
  EXPECT_EQ(got, 'U');
  close(told[0]);
}

}  // namespace
}  // namespace vox::test
