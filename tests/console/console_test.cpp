// Argument checks (error 5 after rounding) and the keyboard as the program sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "machine.hpp"

namespace vox::test {
namespace {

using Call = std::function<void(Console&)>;

// Set refused when the call must throw error 5.
struct ArgumentCase {
  const char* name;
  Call call;
  bool refused;
};

TEST(ConsoleArguments, AreCheckedAfterRoundingAndRefusedWithError5) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rounding cases agree with halves going to the even neighbour: 0.5 to 0, 1.5 to 2, 31.5 to
  // 32, 80.5 to 80 and -0.5 to 0. Limits apply to the rounded value, so 31.4 passes and 31.5 does
  // not.
  const ArgumentCase cases[] = {
      {"SetColor with nothing", [](Console& c) { c.SetColor({}, {}, {}); }, true},
      {"foreground 31", [](Console& c) { c.SetColor(31); }, false},
      {"foreground 31.5 rounds to 32", [](Console& c) { c.SetColor(31.5f); }, true},
      {"foreground 31.4", [](Console& c) { c.SetColor(31.4f); }, false},
      {"background 15", [](Console& c) { c.SetColor({}, 15); }, false},
      {"background 16", [](Console& c) { c.SetColor({}, 16); }, true},
      {"border 16", [](Console& c) { c.SetColor({}, {}, 16); }, true},
      {"negative foreground", [](Console& c) { c.SetColor(-1); }, true},
      {"-0.5 rounds to 0", [](Console& c) { c.SetColor(-0.5f); }, false},
      {"beyond 16 bits", [](Console& c) { c.SetColor(70000.0f); }, true},
      {"beyond 16 bits negative", [](Console& c) { c.SetColor(-40000.0f); }, true},
      {"not a number", [nan](Console& c) { c.SetColor(nan); }, true},
      {"row 0", [](Console& c) { c.MoveCursor(0); }, true},
      {"row 0.5 rounds to 0", [](Console& c) { c.MoveCursor(0.5f); }, true},
      {"row 1.5 rounds to 2", [](Console& c) { c.MoveCursor(1.5f); }, false},
      {"row 25 outside the window", [](Console& c) { c.MoveCursor(25); }, false},
      {"row 26", [](Console& c) { c.MoveCursor(26); }, true},
      {"row 256", [](Console& c) { c.MoveCursor(256); }, true},
      {"column 0", [](Console& c) { c.MoveCursor({}, 0); }, true},
      {"column 80", [](Console& c) { c.MoveCursor({}, 80); }, false},
      {"column 81", [](Console& c) { c.MoveCursor({}, 81); }, true},
      {"column 80.5 rounds to 80", [](Console& c) { c.MoveCursor({}, 80.5f); }, false},
      {"visible 2", [](Console& c) { c.MoveCursor({}, {}, 2); }, true},
      {"visible -1", [](Console& c) { c.MoveCursor({}, {}, -1); }, true},
      {"visible 1", [](Console& c) { c.MoveCursor({}, {}, 1); }, false},
      {"window 0 to 5", [](Console& c) { c.SetTextWindow(0, 5); }, true},
      {"window 6 to 5", [](Console& c) { c.SetTextWindow(6, 5); }, true},
      {"window 1 to 26", [](Console& c) { c.SetTextWindow(1, 26); }, true},
      {"window 25 to 25", [](Console& c) { c.SetTextWindow(25, 25); }, false},
      {"window beyond 16 bits", [](Console& c) { c.SetTextWindow(1, 1e9f); }, true},
  };
  // A fresh ConsoleMachine per case keeps an accepted call, such as a window change, from
  // affecting later cases.
  for (const ArgumentCase& c : cases) {
    ConsoleMachine m;
    const std::optional<int> error = ErrorOf([&] { c.call(m.con); });
    EXPECT_EQ(error, c.refused ? std::optional<int>(5) : std::nullopt) << c.name;
  }
}

// With the window at rows 5 to 10, rows 4 and 11 are refused. Row 25 is accepted whatever the
// window.
TEST(ConsoleArguments, ARowOutsideASmallWindowIsRefusedButRow25IsNot) {
  ConsoleMachine m;
  m.con.SetTextWindow(5, 10);
  EXPECT_EQ(ErrorOf([&] { m.con.MoveCursor(4); }), 5);
  EXPECT_EQ(ErrorOf([&] { m.con.MoveCursor(11); }), 5);
  EXPECT_EQ(ErrorOf([&] { m.con.MoveCursor(25); }), std::nullopt);
  m.con.SetTextWindow(1, 25);
  EXPECT_EQ(ErrorOf([&] { m.con.MoveCursor(25); }), std::nullopt);
}

TEST(ConsoleArguments, TheErrorNamesTheCallersLine) {
  ConsoleMachine m;
  // Two lines below is the MoveCursor call; inserting a line between them breaks the check. The
  // error's site must be the caller's line, not one inside Console.
  const int line = __LINE__ + 2;
  try {
    m.con.MoveCursor(99);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.site.line(), static_cast<unsigned>(line));
  }
}

TEST(ConsoleKeys, AnExtendedKeyIsOneZeroForWaitKeyAndZeroAndScanForPollKey) {
  ConsoleMachine m;
  // Two presses, because each call below consumes one key.
  m.terminal.pressExtended(scan::kUp);
  m.terminal.pressExtended(scan::kUp);
  // WaitKey gives only a single zero byte for an extended key, while PollKey gives zero followed
  // by the key's scan code.
  EXPECT_EQ(m.con.WaitKey(), std::string(1, '\0'));
  EXPECT_EQ(m.con.PollKey(), std::string("\0H", 2));
}

TEST(ConsoleKeys, OrdinaryKeysComeAsTypedInOrder) {
  ConsoleMachine m;
  // CR, Escape and space come through unchanged, in the order typed, whichever call reads them.
  m.terminal.type("a\r\x1b ");
  EXPECT_EQ(m.con.WaitKey(), "a");
  EXPECT_EQ(m.con.PollKey(), "\r");
  EXPECT_EQ(m.con.WaitKey(), "\x1b");
  EXPECT_EQ(m.con.PollKey(), " ");
  EXPECT_EQ(m.con.PollKey(), "");
}

TEST(ConsoleKeys, UndeliveredScanCodesAreDroppedByBoth) {
  // None of these codes is in the delivered set. WaitKey skips the dropped key and returns the
  // following "x", and PollKey returns empty rather than the dropped key.
  for (std::uint8_t code : {1, 14, 26, 74, 76, 78, 141, 160}) {
    ConsoleMachine m;
    m.terminal.pressExtended(code);
    m.terminal.type("x");
    EXPECT_EQ(m.con.WaitKey(), "x") << "scan " << int(code);
    m.terminal.pressExtended(code);
    EXPECT_EQ(m.con.PollKey(), "") << "scan " << int(code);
  }
}

TEST(ConsoleKeys, DeliveredScanCodesMatchTheKeyboardTable) {
  std::string delivered;
  for (int code = 0; code < 256; ++code) {
    if (IsDeliveredScanCode(static_cast<std::uint8_t>(code))) {
      delivered += std::to_string(code) + " ";
    }
  }
  // The expected set is 3, 15 to 25, 30 to 38, 44 to 50, 59 to 68, 71 to 73, 75, 77, and 79 to
  // 140, each followed by a space.
  std::string expected = "3 ";
  for (int c = 15; c <= 25; ++c) expected += std::to_string(c) + " ";
  for (int c = 30; c <= 38; ++c) expected += std::to_string(c) + " ";
  for (int c = 44; c <= 50; ++c) expected += std::to_string(c) + " ";
  for (int c = 59; c <= 68; ++c) expected += std::to_string(c) + " ";
  expected += "71 72 73 75 77 ";
  for (int c = 79; c <= 140; ++c) expected += std::to_string(c) + " ";
  EXPECT_EQ(delivered, expected);
}

TEST(ConsoleKeys, CtrlBreakIsZeroForWaitKeyAndIgnoredByPollKey) {
  ConsoleMachine m;
  m.terminal.press(Key::CtrlBreak());
  EXPECT_EQ(m.con.WaitKey(), std::string(1, '\0'));
  m.terminal.press(Key::CtrlBreak());
  EXPECT_EQ(m.con.PollKey(), "");
  // No keys left shows PollKey consumed the Ctrl+Break rather than leaving it queued.
  EXPECT_EQ(m.terminal.keysLeft(), 0u);
}

TEST(ConsoleKeys, WaitingShowsTheScreenFirst) {
  ConsoleMachine m;
  m.con.MoveCursor(3, 3);
  m.con.PrintText("shown");
  m.terminal.type("k");
  // WaitKey shows the screen before waiting, so the printed text is visible while the program
  // waits for the key.
  m.con.WaitKey();
  EXPECT_EQ(RowGlyphs(m.terminal.shown(), 3, 3, 7), "shown");
  const int before = m.terminal.presents();
  m.con.PrintText("more");
  m.con.PollKey();  // nothing typed: the screen is shown while the terminal waits
  EXPECT_EQ(m.terminal.presents(), before + 1);
  // The clock read changes nothing on screen, so the following poll sends nothing new.
  m.con.SecondsSinceMidnight();  // something the caller sees, but not on the screen
  m.con.PollKey();               // nothing changed on the screen: nothing is sent again
  EXPECT_EQ(m.terminal.presents(), before + 1);
}

TEST(ConsoleKeys, PollKeyLetsTheTerminalWaitBrieflyWhenNoKeyIsReady) {
  ConsoleMachine m;
  m.terminal.type("a");
  EXPECT_EQ(m.con.PollKey(), "a");
  EXPECT_TRUE(m.terminal.idleWaits().empty());  // a ready key is taken without waiting
  EXPECT_EQ(m.con.PollKey(), "");
  // First a look without waiting, then one short wait: a polling loop sleeps in the terminal
  // instead of spinning, and a key arriving during the wait is taken at once.
  ASSERT_EQ(m.terminal.idleWaits().size(), 2u);
  // A poll that finds no key looks once without waiting, then waits once for 10 to 20 ms.
  EXPECT_EQ(m.terminal.idleWaits()[0].count(), 0);
  EXPECT_GE(m.terminal.idleWaits()[1].count(), 10);
  EXPECT_LE(m.terminal.idleWaits()[1].count(), 20);
}

// Keys that never come, each wait that the console asks for noted; the screen goes to a
// display of its own.
struct WaitLog final : KeySource {
  // Only waits in which readKey found no key are recorded; a key waiting in keyOnNextRead is
  // returned without an entry.
  std::vector<std::chrono::milliseconds> waits;
  std::optional<Key> keyOnNextRead;
  MemoryTerminal display;

  std::optional<Key> readKey(std::chrono::milliseconds wait) override {
    // The key is returned and cleared together, so only one read delivers it.
    if (keyOnNextRead) return std::exchange(keyOnNextRead, std::nullopt);
    waits.push_back(wait);
    return std::nullopt;
  }
  void pauseAndDiscardTypeAhead(std::chrono::milliseconds) override {}
};

TEST(ConsoleKeys, APollThatOnlyWaitsForAKeySleepsUntilOneComes) {
  using std::chrono::milliseconds;
  struct Case {
    const char* between;  // what the caller does between two polls that find no key
    Call call;
    bool sleepsUntilAKey;
  };
  // Only cursor queries keep the caller's state unchanged, so the second poll may sleep until a
  // key comes. Any call with an effect, whether output, colour, clock or bell, gets the short
  // kPollWait instead.
  const Case cases[] = {
      {"nothing", [](Console&) {}, true},
      {"asks where the cursor is", [](Console& c) { c.CursorRow(), c.CursorColumn(); }, true},
      {"prints", [](Console& c) { c.PrintText("x"); }, false},
      {"moves the cursor", [](Console& c) { c.MoveCursor(3, 3); }, false},
      {"sets a colour", [](Console& c) { c.SetColor(14, 1); }, false},
      {"reads the clock", [](Console& c) { c.SecondsSinceMidnight(); }, false},
      {"rings the bell", [](Console& c) { c.Beep(); }, false},
  };
  for (const Case& k : cases) {
    WaitLog keys;
    FakeClock clock;
    Console con(keys.display, keys, clock);
    con.PrintText("drawn");
    EXPECT_EQ(con.PollKey(), "");
    k.call(con);
    // Cleared after the call in between, so only the second poll's two waits are checked.
    keys.waits.clear();
    EXPECT_EQ(con.PollKey(), "");
    // Each poll looks without waiting first, then waits.
    ASSERT_EQ(keys.waits.size(), 2u) << k.between;
    EXPECT_EQ(keys.waits[1], k.sleepsUntilAKey ? KeySource::kForever : Console::kPollWait)
        << k.between;
  }
}

TEST(ConsoleKeys, AKeyTakenOrADeadlineGivenEndsTheSleep) {
  using std::chrono::milliseconds;
  WaitLog keys;
  FakeClock clock;
  Console con(keys.display, keys, clock);
  con.PollKey();
  keys.keyOnNextRead = Key::Char('a');
  EXPECT_EQ(con.PollKey(), "a");
  keys.waits.clear();
  con.PollKey();  // the key may have changed what the caller does next: a short wait first
  con.PollKeyWithin(milliseconds{2500});  // a caller with a time of its own names it
  con.PollKey();
  // Each poll looks with a zero wait first. After a key it waits kPollWait, PollKeyWithin uses its
  // own 2500 ms, and the next empty poll, with nothing done in between, waits kForever.
  EXPECT_EQ(keys.waits,
            (std::vector<milliseconds>{milliseconds{0}, Console::kPollWait, milliseconds{0},
                                       milliseconds{2500}, milliseconds{0}, KeySource::kForever}));
}

TEST(ConsoleKeys, PrintingAloneNeverShowsTheScreen) {
  ConsoleMachine m;
  // Printing never presents by itself; presents happen only around key waits.
  for (int i = 0; i < 100; ++i) m.con.PrintText("x");
  EXPECT_EQ(m.terminal.presents(), 0);
}

TEST(ConsoleClock, SecondsSinceMidnightComesFromTheClock) {
  ConsoleMachine m;
  // 23 h 59 min 59.99 s is 82800 + 3540 + 59.99 = 86399.99 seconds.
  m.clock.now = 3600 * 23 + 59 * 60 + 59.99;
  EXPECT_FLOAT_EQ(m.con.SecondsSinceMidnight(), 86399.99f);
}

TEST(ConsoleBell, BeepRingsTheTerminalWithoutTouchingTheScreen) {
  ConsoleMachine m;
  m.con.MoveCursor(4, 4);
  m.con.Beep();
  EXPECT_EQ(m.terminal.beeps(), 1);
  EXPECT_EQ(m.con.CursorRow(), 4);
  // Beep moves neither the cursor nor anything on screen: row 4 stays at 80 blanks.
  EXPECT_EQ(m.row(4), std::string(80, ' '));
}

}  // namespace
}  // namespace vox::test
