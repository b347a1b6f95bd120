// The terminal's states on a real pseudo-terminal: each change between them, with the modes it
// leaves and the bytes it writes. The loan is tested further in hand_over_test.cpp.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

#include "console/terminal/tty/modes.hpp"
#include "console/terminal/tty/pty_pair.hpp"
#include "console/terminal/tty/tty_terminal.hpp"
#include "machine.hpp"

namespace vox::test {
namespace {

const TtyTerminal::Settings kXterm{"xterm-256color", 25};

// The program draws: the cursor hidden, autowrap off.
constexpr const char* kBegin = "\x1b[?25l\x1b[?7l";
// The child is lent the glass: autowrap on, the cursor shown.
constexpr const char* kLent = "\x1b[?7h\x1b[?25h";
// The glass handed back to the shell: plain colours, autowrap, the cursor below the screen
// (and shown, after a line end that the host's modes may write as they please).
constexpr const char* kEnd = "\x1b[0m\x1b[?7h\x1b[25;1H";
// The terminal's input modes undone, before a stop or a loan: no paste brackets, Alt as before.
constexpr const char* kModesOff = "\x1b[?2004l\x1b[?1036;1039r";
// And set again when the program takes the glass back.
constexpr const char* kModesOn = "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[?2004h";

// A screen with a word on it, to see it drawn again.
Screen WordScreen() {
  ConsoleMachine m;
  m.con.MoveCursor(5, 10);
  m.con.PrintText("REPAINTED");
  return m.screen();
}

// Starts a child program that waits to be ended, for the terminal to be lent to, and notes
// its process group.
TtyTerminal::ChildStarter Sleeper(pid_t& group) {
  return [&group](int) -> Started<ChildProcess> {
    const pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);
      alarm(10);  // never left behind
      for (;;) pause();
    }
    setpgid(child, child);
    group = child;
    return ChildProcess(child, -1);
  };
}

void EndSleeper(pid_t group) {
  kill(-group, SIGKILL);
  waitpid(group, nullptr, 0);
}

// Waits until the terminal's input has a whole line for the program to read.
bool LineWaiting(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 2000) == 1;
}

TEST(TtyStates, OnlyTheseChangesAreAllowed) {
  using enum TtyState;
  const std::set<std::pair<TtyState, TtyState>> allowed = {
      {kStarting, kDrawing}, {kDrawing, kDrawing}, {kDrawing, kLent}, {kDrawing, kSuspended},
      {kDrawing, kEnded},    {kLent, kDrawing},    {kLent, kEnded},   {kSuspended, kDrawing},
  };
  const TtyState all[] = {kStarting, kDrawing, kLent, kSuspended, kEnded};
  for (const TtyState from : all) {
    for (const TtyState to : all) {
      EXPECT_EQ(TtyTransitionAllowed(from, to), allowed.count({from, to}) == 1)
          << static_cast<int>(from) << " to " << static_cast<int>(to);
    }
  }
}

TEST(TtyStates, StartingToDrawingTakesTheProgramsModesAndDropsWhatWasTypedBefore) {
  PtyPair pty;
  pty.answer("typed before\r");
  ASSERT_TRUE(LineWaiting(pty.program));
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  EXPECT_EQ(terminal.state(), TtyState::kDrawing);
  EXPECT_TRUE(RawModes(ModesOf(pty.program)));
  EXPECT_NE(pty.readUntil(kBegin).find(kBegin), std::string::npos);
  EXPECT_EQ(terminal.readKey(std::chrono::milliseconds(100)), std::nullopt);
}

TEST(TtyStates, DrawingToLentAndBackKeepsTheKeysTypedMeanwhileAndRepaints) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  terminal.present(WordScreen());
  pty.readUntil("REPAINTED");

  pid_t group = 0;
  Started<TerminalLoan> started = terminal.lendTo(Sleeper(group));
  ASSERT_TRUE(started);
  EXPECT_EQ(terminal.state(), TtyState::kLent);
  EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
  pty.answer("k\r");  // typed while lent, and left by the child
  ASSERT_TRUE(LineWaiting(pty.program));

  EndSleeper(group);
  started.value().giveBack();
  EXPECT_EQ(terminal.state(), TtyState::kDrawing);
  EXPECT_TRUE(RawModes(ModesOf(pty.program)));
  const std::string back = pty.readUntil("REPAINTED");
  const auto lent = back.find(kLent);
  ASSERT_NE(lent, std::string::npos) << back;
  const auto begun = back.find(kBegin, lent);
  ASSERT_NE(begun, std::string::npos) << back;
  EXPECT_NE(back.find("REPAINTED", begun), std::string::npos) << back;
  const std::optional<Key> key = terminal.readKey(std::chrono::milliseconds(1000));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ch, 'k');
}

TEST(TtyStates, DrawingToSuspendedGivesTheTerminalBackAndTheContinueTakesItAgain) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    setpgid(0, 0);  // a group that a stop is not discarded in
    alarm(20);
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    terminal.present(WordScreen());
    raise(SIGTSTP);  // Ctrl+Z, seen to at the next wait
    try {
      terminal.readKey(std::chrono::milliseconds(200));
    } catch (...) {
      _exit(2);
    }
    _exit(terminal.state() == TtyState::kDrawing ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, WUNTRACED), program);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
  const std::string stopped = pty.readUntil(kEnd);
  EXPECT_NE(stopped.find(std::string("REPAINTED") + kModesOff + kEnd), std::string::npos)
      << stopped;

  kill(program, SIGCONT);
  const std::string continued = pty.readUntil("REPAINTED");
  EXPECT_EQ(continued.find(std::string(kBegin) + kModesOn), 0u) << continued;
  EXPECT_NE(continued.find("REPAINTED"), std::string::npos) << continued;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(RawModes(ModesOf(pty.program)));  // as the program left them
}

TEST(TtyStates, DrawingAgainAfterAContinueAloneTakesTheModesBackAndRepaints) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  terminal.present(WordScreen());
  pty.readUntil("REPAINTED");
  // Stopped by someone else, whose shell put its own modes on the terminal meanwhile.
  tcsetattr(pty.program, TCSANOW, &host);
  raise(SIGCONT);
  EXPECT_EQ(terminal.readKey(std::chrono::milliseconds(100)), std::nullopt);
  EXPECT_EQ(terminal.state(), TtyState::kDrawing);
  EXPECT_TRUE(RawModes(ModesOf(pty.program)));
  const std::string again = pty.readUntil("REPAINTED");
  EXPECT_EQ(again.find(kBegin), 0u) << again;
}

TEST(TtyStates, DrawingToEndedPutsTheHostsModesBackBeforeTheLastScreen) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  {
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    terminal.endRun();
    EXPECT_EQ(terminal.state(), TtyState::kEnded);
    EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
    terminal.present(WordScreen());  // the last screen, shown in the host's modes
    terminal.endRun();               // once ended, ended
  }
  EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
  const std::string shown = pty.readUntil(kEnd);
  EXPECT_NE(shown.find(std::string("REPAINTED") + kEnd), std::string::npos) << shown;
}

TEST(TtyStates, LentToEndedLeavesTheHostsModesAndDrawsNothingMore) {
  PtyPair pty;
  const termios host = ModesOf(pty.program);
  {
    TtyTerminal terminal(pty.program, pty.program, kXterm);
    pid_t group = 0;
    Started<TerminalLoan> started = terminal.lendTo(Sleeper(group));
    ASSERT_TRUE(started);
    terminal.endRun();
    EXPECT_EQ(terminal.state(), TtyState::kEnded);
    EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
    EndSleeper(group);
    started.value().giveBack();  // nothing left to take back
    EXPECT_EQ(terminal.state(), TtyState::kEnded);
    EXPECT_TRUE(SameModes(ModesOf(pty.program), host));
  }
  const std::string shown = pty.readUntil(kEnd);
  const auto lent = shown.find(kLent);
  ASSERT_NE(lent, std::string::npos) << shown;
  EXPECT_EQ(shown.find(kBegin, lent), std::string::npos) << shown;
}

TEST(TtyStates, AChangeThatIsNotAllowedIsRefused) {
  PtyPair pty;
  TtyTerminal terminal(pty.program, pty.program, kXterm);
  pid_t group = 0, never = 0;
  Started<TerminalLoan> started = terminal.lendTo(Sleeper(group));
  ASSERT_TRUE(started);
  EXPECT_THROW(terminal.lendTo(Sleeper(never)), std::logic_error);  // lent already
  EXPECT_EQ(terminal.state(), TtyState::kLent);
  EndSleeper(group);
  started.value().giveBack();
  terminal.endRun();
  EXPECT_THROW(terminal.lendTo(Sleeper(never)), std::logic_error);  // the run is over
  EXPECT_EQ(never, 0);                                              // nothing started
  EXPECT_EQ(terminal.state(), TtyState::kEnded);
}

}  // namespace
}  // namespace vox::test
