// The tty terminal's conversation with a terminal, on a real pseudo-terminal whose other side
// plays the terminal: answers split across reads, late or never, are no keys; the input modes
// go on and off; a paste, the 8-bit Alt form, a reported signal key and the keys typed under
// the too-small notice reach the program as they should.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/errors.hpp"
#include "console/terminal/tty/pty_pair.hpp"
#include "console/terminal/tty/too_small_notice.hpp"
#include "console/terminal/tty/tty_terminal.hpp"

namespace vox::test {
namespace {

using std::chrono::milliseconds;

const TtyTerminal::Settings kXterm{"xterm-256color", 25};
constexpr const char* kFence = "\x1b[c";
constexpr const char* kKittyPush = "\x1b[>1u";
constexpr const char* kKittyPop = "\x1b[<u";
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";
constexpr const char* kMetaOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr const char* kMetaRestore = "\x1b[?1036;1039r";

// xterm's answers to the start's queries: both REP probes repeated, the kitty flags, mode 2026
// known, and the device attributes that end them.
const std::vector<std::string> kAnswers = {"\x1b[1;4R\x1b[1;4R", "\x1b[?1u", "\x1b[?2026;2$y",
                                           "\x1b[?62;22c"};

// The terminal's side: once the fence has come, answers in pieces with a pause between them,
// as a slow link delivers them.
class AnsweringTerminal {
 public:
  AnsweringTerminal(PtyPair& pty, std::vector<std::string> pieces)
      : thread_([&pty, pieces = std::move(pieces), this] {
          seen_ = pty.readUntil(kFence);
          for (const std::string& piece : pieces) {
            pty.answer(piece);
            std::this_thread::sleep_for(milliseconds(15));
          }
        }) {}
  ~AnsweringTerminal() {
    if (thread_.joinable()) thread_.join();
  }
  // What the program wrote up to its questions' fence, once every answer is out.
  const std::string& seenOnceAnswered() {
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  std::string seen_;
  std::thread thread_;
};

// Every byte cut in two: the reads meet the answers in pieces.
std::vector<std::string> Split(const std::vector<std::string>& answers) {
  std::vector<std::string> pieces;
  for (const std::string& answer : answers) {
    const std::size_t half = answer.size() / 2;
    pieces.push_back(answer.substr(0, half));
    pieces.push_back(answer.substr(half));
  }
  return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

TEST(TtyConversation, AnswersSplitAcrossReadsAreNoKeysAndTellTheTerminalsFeatures) {
  PtyPair pty;
  std::optional<TtyTerminal> terminal;
  {
    AnsweringTerminal xterm(pty, Split(kAnswers));
    terminal.emplace(pty.program, pty.program, TtyTerminal::Settings{"xterm-256color", 25, 2000});
    // The answers are awaited before the first frame.
    terminal->present(Screen{});
    const std::string& seen = xterm.seenOnceAnswered();
    EXPECT_NE(seen.find(std::string("\x1b[?u\x1b[?2026$p") + kFence), std::string::npos) << seen;
  }
  const TerminalCapabilities& told = terminal->capabilities();
  EXPECT_TRUE(told.repeat.complete());
  EXPECT_EQ(told.kittyKeyboardFlags, 1);
  EXPECT_TRUE(told.synchronizedOutput);
  // Offered, so pushed; with paste brackets and Alt as ESC already on.
  const std::string after = pty.readUntil(kKittyPush);
  EXPECT_NE(after.find(kKittyPush), std::string::npos) << after;
  EXPECT_EQ(terminal->readKey(milliseconds(100)), std::nullopt);
  pty.answer("k");
  EXPECT_EQ(terminal->readKey(milliseconds(2000)), Key::Char('k'));
}

TEST(TtyConversation, LateAnswersAndAnswersNeverGivenAreNoKeys) {
  struct Case {
    const char* what;
    std::string late;  // what the terminal says once the program no longer waits
  };
  const Case cases[] = {
      {"late, whole", Joined(kAnswers)},
      {"late, a cursor position cut in two", "\x1b[1;"},
      {"never", ""},
  };
  for (const Case& k : cases) {
    PtyPair pty;
    TtyTerminal terminal(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 30});
    pty.readUntil(kFence);
    if (!k.late.empty()) pty.answer(k.late);
    EXPECT_EQ(terminal.readKey(milliseconds(150)), std::nullopt) << k.what;
    if (k.late == "\x1b[1;") pty.answer("4R");  // the rest, later still
    pty.answer("x");
    EXPECT_EQ(terminal.readKey(milliseconds(2000)), Key::Char('x')) << k.what;
    // A lone ESC is still a key once its delay has passed, whatever answers are still due.
    pty.answer("\x1b");
    EXPECT_EQ(terminal.readKey(milliseconds(2000)), Key::Char(kEsc)) << k.what;
  }
}

TEST(TtyConversation, TheInputModesAreUndoneAtTheEndAndTheKittyFlagsPoppedFirst) {
  PtyPair pty;
  std::string written;
  {
    std::optional<TtyTerminal> terminal;
    {
      AnsweringTerminal xterm(pty, kAnswers);
      terminal.emplace(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 2000});
      terminal->present(Screen{});
      written = xterm.seenOnceAnswered();
    }
  }
  written += pty.readUntil("\x1b[?25h");
  const std::size_t on = written.find(std::string(kMetaOn) + kPasteOn);
  const std::size_t pushed = written.find(kKittyPush);
  const std::size_t off = written.find(std::string(kKittyPop) + kPasteOff + kMetaRestore);
  ASSERT_NE(on, std::string::npos) << written;
  ASSERT_NE(pushed, std::string::npos) << written;
  ASSERT_NE(off, std::string::npos) << written;
  EXPECT_LT(on, pushed);
  EXPECT_LT(pushed, off);
}

TEST(TtyConversation, AReportedSignalKeyActsAsTheSignal) {
  const struct {
    const char* report;
    int signo;
  } cases[] = {{"\x1b[99;5u", SIGINT}, {"\x1b[92;5u", SIGQUIT}};
  for (const auto& k : cases) {
    PtyPair pty;
    std::optional<TtyTerminal> terminal;
    {
      AnsweringTerminal kitty(pty, kAnswers);
      terminal.emplace(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 2000});
    }
    pty.answer(k.report);
    EXPECT_THROW(terminal->readKey(milliseconds(2000)), ProgramEnd) << k.report;
    EXPECT_EQ(terminal->endSignal(), k.signo) << k.report;
  }
}

TEST(TtyConversation, APasteIsTypedIntoAnOpenFieldAndDroppedElsewhere) {
  PtyPair pty;
  TtyTerminal terminal(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 0});
  const std::string paste = "\x1b[200~C:\\X\r\n\x1b[201~";
  pty.answer(paste + "n");
  EXPECT_EQ(terminal.readKey(milliseconds(2000)), Key::Char('n'));  // nothing of the paste
  terminal.setFieldOpen(true);
  pty.answer(paste);
  std::string typed;
  while (const std::optional<Key> key = terminal.readKey(milliseconds(200))) typed += key->ch;
  EXPECT_EQ(typed, "C:\\X");  // no line end: the paste never accepts the field
}

TEST(TtyConversation, TheEightBitAltFormIsAltOutsideAFieldAndTheCharacterInOne) {
  PtyPair pty;
  TtyTerminal terminal(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 0});
  pty.answer("\xc3\xa3");  // Alt+c from a stock xterm: c with bit 7, in UTF-8
  EXPECT_EQ(terminal.readKey(milliseconds(2000)), Key::Extended(scan::kAltC));
  terminal.setFieldOpen(true);
  pty.answer("\xc3\xa9");  // e acute, typed
  EXPECT_EQ(terminal.readKey(milliseconds(2000)), Key::Char(0x82));
}

TEST(TtyConversation, UnderTheTooSmallNoticeOnlyEscPassesAndItEndsTheRun) {
  PtyPair pty;
  winsize small{};
  small.ws_row = 24;
  small.ws_col = 80;
  ASSERT_EQ(ioctl(pty.program, TIOCSWINSZ, &small), 0);
  TtyTerminal terminal(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 0});
  const std::string shown = pty.readUntil("rows.");                    // the notice's last word
  EXPECT_NE(shown.find("\x1b[8;25;80t"), std::string::npos) << shown;  // asked to grow first
  EXPECT_NE(shown.find("This window needs one more row."), std::string::npos) << shown;
  pty.answer("C:\\X\r\x1b[A");
  EXPECT_EQ(terminal.readKey(milliseconds(300)), std::nullopt);
  pty.answer("\x1b");
  EXPECT_THROW(terminal.readKey(milliseconds(2000)), ProgramEnd);
  EXPECT_EQ(terminal.endSignal(), 0);  // an orderly end, not a signal
}

// A child program in a group of its own that waits to be ended, for the terminal's loan.
TtyTerminal::ChildStarter Sleeper(pid_t& child) {
  return [&child](int) -> Started<ChildProcess> {
    child = fork();
    if (child == 0) {
      setpgid(0, 0);
      alarm(10);  // never left behind
      for (;;) pause();
    }
    setpgid(child, child);
    return ChildProcess(child, -1);
  };
}

winsize SizeOf(int fd) {
  winsize size{};
  EXPECT_EQ(ioctl(fd, TIOCGWINSZ, &size), 0);
  return size;
}

TEST(TtyConversation, AfterALoanTheWindowsSizeIsAsBeforeUnlessTheTerminalSaysOtherwise) {
  struct Case {
    const char* what;
    bool answers;                  // the terminal answers the start's queries, and so the size's
    unsigned short rows, columns;  // the kernel's size when the child ends
    unsigned short wantRows, wantColumns;
  };
  const Case cases[] = {
      {"the child set 40 columns; the terminal still has 80", true, 25, 40, 25, 80},
      {"the terminal really grew meanwhile", true, 30, 100, 30, 100},
      {"a terminal that never answers: the size before the loan", false, 25, 40, 25, 80},
  };
  for (const Case& k : cases) {
    PtyPair pty;
    std::optional<TtyTerminal> terminal;
    if (k.answers) {
      AnsweringTerminal xterm(pty, kAnswers);
      terminal.emplace(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 2000});
    } else {
      terminal.emplace(pty.program, pty.program, TtyTerminal::Settings{"xterm", 25, 30});
    }
    pid_t child = 0;
    Started<TerminalLoan> started = terminal->lendTo(Sleeper(child));
    ASSERT_TRUE(started) << k.what;
    winsize during = SizeOf(pty.program);
    during.ws_row = k.rows;
    during.ws_col = k.columns;
    ASSERT_EQ(ioctl(pty.program, TIOCSWINSZ, &during), 0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    {
      // The terminal's side: the cursor in the far corner is at its real size.
      std::thread real([&] {
        if (!k.answers) return;
        pty.readUntil("\x1b[6n");
        pty.answer("\x1b[" + std::to_string(k.wantRows) + ";" + std::to_string(k.wantColumns) +
                   "R\x1b[?62c");
      });
      started.value().giveBack();
      real.join();
    }
    const winsize after = SizeOf(pty.program);
    EXPECT_EQ(after.ws_row, k.wantRows) << k.what;
    EXPECT_EQ(after.ws_col, k.wantColumns) << k.what;
  }
}

TEST(TooSmallNotice, SaysWhatIsMissingWrappedToTheWindow) {
  struct Case {
    int columns, rows;
    const char* lacks;
  };
  const Case cases[] = {
      {80, 24, "needs one more row."},
      {79, 25, "needs one more column."},
      {70, 20, "needs 5 more rows and 10 more columns."},
      {30, 24, "needs one more row and 50 more columns."},
      {12, 10, "needs 15 more rows and 68 more columns."},
  };
  for (const Case& k : cases) {
    const std::vector<std::string> lines = TooSmallNoticeLines(k.columns, k.rows);
    std::string words;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(k.columns)) << line;
      words += (words.empty() ? "" : " ") + line;
    }
    EXPECT_LE(lines.size(), static_cast<std::size_t>(k.rows));
    EXPECT_NE(words.find(k.lacks), std::string::npos) << words;
    EXPECT_NE(words.find("press ESC to end the run."), std::string::npos) << words;
  }
  // Two rows hold what to do; the rest is cut, never wrapped past the window.
  EXPECT_EQ(TooSmallNoticeLines(80, 2).size(), 2u);
  for (const std::string& line : TooSmallNoticeLines(5, 4)) EXPECT_LE(line.size(), 5u);
}

}  // namespace
}  // namespace vox::test
