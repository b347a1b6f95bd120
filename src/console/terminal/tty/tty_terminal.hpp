#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/child_process.hpp"
#include "console/terminal/terminal.hpp"
#include "console/terminal/tty/palette.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/signals.hpp"
#include "console/terminal/tty/terminal_conversation.hpp"
#include "console/terminal/tty/terminal_output.hpp"
#include "console/terminal/tty/terminfo.hpp"

namespace vox {

// Who has the terminal, and in which modes.
enum class TtyState {
  kStarting,   // nothing done yet: the host's modes
  kDrawing,    // the program's: raw mode, its screen on the glass, its cursor hidden
  kLent,       // a child program's: the host's modes, autowrap and a shown cursor
  kSuspended,  // nobody's while the program is stopped: the host's modes, the cursor below
  kEnded,      // the run is over: the host's modes for good; the last screen may still come
};

// Whether the terminal may go straight from one state to another. Drawing may start again
// from drawing, after a stop that the program did not ask for (a SIGCONT alone).
bool TtyTransitionAllowed(TtyState from, TtyState to);

// The host's terminal on standard input and output. With both a terminal: raw mode, frames
// drawn as differences, keys decoded from the terminal's sequences, the modes put back on
// every end. Redirected input: keys are decoded from it the same way, and its end ends the
// run. Redirected output: nothing is drawn while the program runs, and the last screen is
// written as plain text when it ends.
//
// With a terminal on both sides the program asks it, once at start, what it offers (whether
// it repeats glyphs, the kitty keyboard protocol, synchronized output) and waits a short
// while for the answers, which never become keys; it sets the input modes that make the keys
// people expect arrive whole (bracketed paste, Alt as ESC and the key, the kitty keyboard
// protocol where offered), and undoes them at every end, before a loan and before a suspend.
// The keyboard's signal keys stay on: Ctrl+C and Ctrl+\ end the run as an interrupt, Ctrl+Z
// suspends it. While the window is too small for the screen, a notice takes its place and no
// key but ESC (which ends the run) reaches the program.
//
// Every end puts the terminal's modes back first, then writes what is left to show. Output
// never holds the program where a signal cannot reach it: while the output takes nothing,
// TERM, HUP, INT and QUIT still end the run, and after one of them nothing more waits for the
// output. A broken output (EPIPE) ends the run quietly; another failure of the last screen's
// output is said on standard error.
// The steady clock in milliseconds, which the terminal's waits count by.
std::int64_t NowMs();

class TtyTerminal final : public Terminal, private LoanKeeper {
 public:
  struct Settings {
    std::string term;     // $TERM: key profile and colour depth
    int escDelayMs = 25;  // how long a lone ESC waits for the rest of a sequence
    // How long the start waits for the terminal's answers; one that never answers costs
    // this once.
    int answerWaitMs = 200;
    std::string codeset = "UTF-8";  // the locale's character set
    Palette palette = Palette::kTerminals;
    std::string paletteSetting{};  // VOXPREP_PALETTE as it was given
    // TERM's terminfo entry as FromEnvironment read it (nothing: no entry), so that the start
    // reads it once; settings made otherwise leave it to be read where it is needed.
    bool terminfoRead = false;
    std::optional<TerminfoFacts> terminfo{};
  };
  // The settings from the environment: TERM and its entry, ESCDELAY, and a longer ESC wait
  // over SSH, VOXPREP_PALETTE, the character set of the locale (set with setlocale first).
  static Settings FromEnvironment();
  // Why these settings cannot draw the screens (a terminal that cannot place its cursor, an
  // unknown palette), as the line for standard error; nothing when they can.
  static std::optional<std::string> RefusalOf(const Settings& settings);

  TtyTerminal(int inFd, int outFd, Settings settings);
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void present(const Screen& screen) override;
  std::optional<Key> readKey(std::chrono::milliseconds wait) override;
  void beep() override;
  bool interactive() const override { return inIsTty_ && outIsTty_; }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds pause) override;
  bool endAsked() override;
  Started<TerminalLoan> lend(const ChildProgram& program) override;
  void endRun() override;
  void setFieldOpen(bool open) override;

  // Lends the terminal to the child that `start` starts, given the descriptor of the keyboard
  // (-1 when the keys do not come from a terminal): the host's modes are in place and every
  // signal is held while it runs, so that one that ends the program finds the child's group.
  // When nothing starts, the terminal is taken back at once.
  using ChildStarter = std::function<Started<ChildProcess>(int keyboard)>;
  Started<TerminalLoan> lendTo(const ChildStarter& start);

  TtyState state() const { return state_; }
  // What the terminal told of itself so far.
  const TerminalCapabilities& capabilities() const { return conversation_.capabilities(); }
  // The signal that ended the run (SIGINT for Ctrl+C...), 0 when none did: once the terminal
  // is put back, the program ends by it, so that whoever started it sees it.
  int endSignal() const { return endSignal_; }

 private:
  // The one place where the state changes: checks that the change is allowed, then does its
  // work on the modes and the glass.
  void moveTo(TtyState next);
  // Keys typed before are dropped, unless they are kept for whoever reads the keyboard next
  // (across a loan of the terminal).
  enum class TypedAhead { kDropped, kKept };
  void enterRawMode(TypedAhead typedAhead);
  void leaveRawMode(TypedAhead typedAhead);
  // The foreground and the signals back from the child's group.
  void endLoan();

  bool awaitOutput(int fd, std::chrono::milliseconds wait) override;
  void takeBack() override;

  // Writes to the output, waiting for room unless a signal has ended the run. Throws
  // ProgramEnd when such a signal comes or the output breaks, unless the run is already
  // ending.
  void writeAll(const std::string& bytes);
  // Takes the signals that came: one that ends the program is kept, the others are put aside
  // for a later wait. Returns whether one that ends the program has come.
  bool takeSignalsAside();
  void putBackSignalsAside();
  void repaint();
  void handleSignal(int signo);
  bool sizeFits();
  // Reads what the input has and passes it through the conversation; notes the input's end.
  void readInput();
  // The next key for the program out of what was read: answers are gone already, a paste is
  // typed into an open field or dropped, a signal key acts, and under the too-small notice
  // only ESC counts.
  std::optional<Key> nextKey();
  // Whether the program talks with the terminal: both the keys and the glass are one.
  bool converses() const { return inIsTty_ && outIsTty_; }
  // Waits up to `most` for the answers to the queries out, keeping the keys typed meanwhile
  // and the signals that come for later.
  void awaitAnswers(std::chrono::milliseconds most);
  // Once, before the first frame or the first key: the rest of the bounded wait for the
  // answers to the questions asked at start.
  void awaitStartAnswers();
  // Uses what the terminal answered: REP learnt, the kitty keyboard protocol pushed.
  void applyAnswers();
  // The terminal's input modes the program sets and the bytes that undo them.
  std::string inputModesOn();
  std::string inputModesOff();
  // At start, in a window too small: asks the terminal to grow to the screen's size and
  // waits briefly for it to do so.
  void askToGrow();
  // After a loan: the kernel's window size as before it, unless the terminal says it has
  // another size now.
  void restoreWindowSize();

  int inFd_;
  int outFd_;
  bool inIsTty_;
  bool outIsTty_;
  std::optional<termios> savedModes_;  // the host's modes, when the input is a terminal
  TtyState state_ = TtyState::kStarting;
  // While lent: the child's process group, and whether it has the foreground.
  struct Borrower {
    int processGroup = 0;
    bool foreground = false;
  } borrower_;
  Renderer renderer_;
  TerminalConversation conversation_;
  TerminalOutput output_;
  std::unique_ptr<SignalPipe> signals_;
  std::vector<int> signalsAside_;
  int endSignal_ = 0;  // a signal that ends the program has come
  std::deque<Input> inputs_;
  bool inputEnded_ = false;
  std::optional<Screen> lastScreen_;
  bool tooSmall_ = false;  // the glass shows the notice that it is too small
  std::chrono::milliseconds answerWait_;
  std::int64_t answersAskedMs_ = 0;
  bool startAnswersAwaited_ = false;
  bool repeatLearned_ = false;
  bool syncLearned_ = false;
  bool utf8Glass_ = true;  // the locale's character set is UTF-8
  // What a crash writes, kept here for the signal handler, which may not build it.
  std::string crashBytes_;
  bool inputModesSet_ = false;  // paste brackets and Alt as ESC are on
  bool kittyPushed_ = false;    // the kitty keyboard protocol's flags are pushed
  bool fieldOpen_ = false;
  std::optional<winsize> sizeBeforeLoan_;
};

}  // namespace vox
