// The conversation with the terminal: the answers to the program's queries are never keys,
// however the reads cut them and whenever they come, and they fill the capability record.
#include "console/terminal/tty/terminal_conversation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/tty/decoded_inputs.hpp"
#include "console/terminal/tty/input_modes.hpp"
#include "console/terminal/tty/terminal_features.hpp"

namespace vox::test {
namespace {

constexpr int kDelay = 25;
constexpr Queries kStartup{.repeat = true, .kittyKeyboard = true, .synchronizedOutput = true};

TerminalConversation Conversation() {
  return TerminalConversation(KeyDecoder(KeyProfile::kXterm, kDelay));
}

// The answers of real terminals to the start-up batch, and what they tell.
struct Terminal {
  const char* name;
  std::string answers;
  bool repeatChar, repeatWide;
  std::optional<int> kittyFlags;
  bool synchronizedOutput;
};

const Terminal kTerminals[] = {
    {"xterm", "\x1b[1;4R\x1b[1;4R\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29c", true,
     true, std::nullopt, false},
    {"kitty", "\x1b[1;4R\x1b[1;4R\x1b[?0u\x1b[?2026;2$y\x1b[?62;c", true, true, 0, true},
    {"foot with flags already pushed", "\x1b[1;4R\x1b[1;4R\x1b[?1u\x1b[?2026;2$y\x1b[?62;4;22c",
     true, true, 1, true},
    {"tmux", "\x1b[1;4R\x1b[1;2R\x1b[?1;2c", true, false, std::nullopt, false},
    {"a terminal without REP", "\x1b[1;2R\x1b[1;2R\x1b[?6c", false, false, std::nullopt, false},
    {"mode 2026 never set", "\x1b[1;4R\x1b[1;4R\x1b[?2026;4$y\x1b[?65;1c", true, true, std::nullopt,
     false},
};

void ExpectCapabilities(const TerminalCapabilities& got, const Terminal& t, const char* how) {
  TerminalFeatures features;
  got.repeat.applyTo(features);
  EXPECT_EQ(features.repeatChar, t.repeatChar) << t.name << how;
  EXPECT_EQ(features.repeatWide, t.repeatWide) << t.name << how;
  EXPECT_EQ(got.kittyKeyboardFlags, t.kittyFlags) << t.name << how;
  EXPECT_EQ(got.synchronizedOutput, t.synchronizedOutput) << t.name << how;
}

TEST(TerminalConversation, TheStartUpBatchEndsWithTheFence) {
  EXPECT_EQ(QueryBytes(kStartup), RepeatProbe() + "\x1b[?u\x1b[?2026$p\x1b[c");
  EXPECT_EQ(QueryBytes({}), "\x1b[c");
  EXPECT_EQ(QueryBytes({.kittyKeyboard = true}), "\x1b[?u\x1b[c");
  TerminalConversation conversation = Conversation();
  EXPECT_FALSE(conversation.awaitingAnswers());
  EXPECT_EQ(conversation.ask(kStartup), QueryBytes(kStartup));
  EXPECT_TRUE(conversation.awaitingAnswers());
  EXPECT_TRUE(conversation.waiting());
}

TEST(TerminalConversation, TheWindowsSizeIsTheCursorsPositionInTheFarCorner) {
  EXPECT_EQ(QueryBytes({.windowSize = true}), "\x1b[999;999H\x1b[6n\x1b[c");
  struct Case {
    const char* what;
    Queries queries;
    std::string answers;
    std::optional<TerminalCapabilities::Size> size;
  };
  const Case cases[] = {
      {"alone", {.windowSize = true}, "\x1b[25;80R\x1b[?62c", TerminalCapabilities::Size{25, 80}},
      // The repeat probe's reports come first and are its own.
      {"after the repeat probe",
       {.repeat = true, .windowSize = true},
       "\x1b[1;4R\x1b[1;4R\x1b[30;100R\x1b[?62c",
       TerminalCapabilities::Size{30, 100}},
      {"not answered before the fence", {.windowSize = true}, "\x1b[?62c", std::nullopt},
      {"not asked", {}, "\x1b[25;80R\x1b[?62c", std::nullopt},
  };
  for (const Case& k : cases) {
    TerminalConversation conversation = Conversation();
    conversation.ask(k.queries);
    std::vector<Input> inputs;
    conversation.feed(k.answers, 0, inputs);
    EXPECT_TRUE(inputs.empty()) << k.what << ": " << Describe(inputs);
    EXPECT_EQ(conversation.capabilities().windowSize, k.size) << k.what;
  }
}

TEST(TerminalConversation, AnswersCutAnywhereAreNeverKeys) {
  for (const Terminal& t : kTerminals) {
    // A key typed before the answers, one between two of them, one after.
    const std::size_t middle = t.answers.find("R") + 1;
    const std::string bytes =
        "a" + t.answers.substr(0, middle) + "b" + t.answers.substr(middle) + "c";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      TerminalConversation conversation = Conversation();
      conversation.ask(kStartup);
      std::vector<Input> inputs;
      conversation.feed(bytes.substr(0, cut), 0, inputs);
      // The second read comes long after the first, as over a slow link.
      conversation.expire(5000, inputs);
      conversation.feed(bytes.substr(cut), 5000, inputs);
      conversation.expire(10000, inputs);
      EXPECT_EQ(Describe(inputs), Describe(Keys({C('a'), C('b'), C('c')})))
          << t.name << ", cut at " << cut;
      EXPECT_FALSE(conversation.awaitingAnswers()) << t.name;
      ExpectCapabilities(conversation.capabilities(), t, ", cut");
    }
  }
}

TEST(TerminalConversation, AnswersInOneByteReadsAreNeverKeys) {
  for (const Terminal& t : kTerminals) {
    TerminalConversation conversation = Conversation();
    conversation.ask(kStartup);
    std::vector<Input> inputs;
    std::int64_t now = 0;
    for (const char byte : t.answers) {
      conversation.feed(std::string_view(&byte, 1), now, inputs);
      now += 3 * kDelay;
      conversation.expire(now, inputs);
    }
    EXPECT_TRUE(inputs.empty()) << t.name << ": " << Describe(inputs);
    ExpectCapabilities(conversation.capabilities(), t, ", byte by byte");
  }
}

TEST(TerminalConversation, LateAnswersAreDroppedUntilTheFenceComes) {
  TerminalConversation conversation = Conversation();
  conversation.ask(kStartup);
  conversation.stopWaiting();  // the program's wait ran out
  EXPECT_TRUE(conversation.awaitingAnswers());
  EXPECT_FALSE(conversation.waiting());
  std::vector<Input> inputs;
  // Keys typed meanwhile are keys; a lone ESC no longer waits for answers.
  conversation.feed("x\x1b", 1000, inputs);
  EXPECT_EQ(conversation.deadline(), 1000 + kDelay);
  conversation.expire(1000 + kDelay, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({C('x'), C(27)})));
  inputs.clear();
  // The answers, seconds late and cut: a cursor position that might be Shift+F3 is still an
  // answer while the fence is out.
  conversation.feed("\x1b[1;", 3000, inputs);
  EXPECT_FALSE(conversation.deadline().has_value());
  conversation.expire(60000, inputs);
  conversation.feed("2R\x1b[1;2R\x1b[?62;", 60000, inputs);
  EXPECT_TRUE(inputs.empty()) << Describe(inputs);
  EXPECT_TRUE(conversation.awaitingAnswers());
  conversation.feed("c", 61000, inputs);
  EXPECT_FALSE(conversation.awaitingAnswers());
  // Once the fence has come, the same bytes are xterm's Shift+F3 again.
  conversation.feed("\x1b[1;2R", 62000, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(86)})));
}

TEST(TerminalConversation, ATerminalThatNeverAnswersCostsOneWait) {
  TerminalConversation conversation = Conversation();
  conversation.ask(kStartup);
  std::vector<Input> inputs;
  // While the program waits, a lone ESC waits with it: it may be an answer's first byte.
  conversation.feed("\x1b", 0, inputs);
  EXPECT_FALSE(conversation.deadline().has_value());
  conversation.expire(100000, inputs);
  EXPECT_TRUE(inputs.empty());
  conversation.stopWaiting();
  // Then it is decided by its own delay, long passed.
  ASSERT_TRUE(conversation.deadline().has_value());
  conversation.expire(100000, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({C(27)})));
  // Everything after reads as ever, except what has an answer's shape.
  inputs.clear();
  conversation.feed("\x1b[A\x1b[1;2Rq\x1b[?62c", 100001, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(72), C('q')})));
  EXPECT_EQ(conversation.capabilities().kittyKeyboardFlags, std::nullopt);
  EXPECT_FALSE(conversation.awaitingAnswers());  // the fence did come, at last
}

TEST(TerminalConversation, AnEscTypedWhileWaitingIsAKeyOnceTheAnswersAreIn) {
  TerminalConversation conversation = Conversation();
  conversation.ask({});
  std::vector<Input> inputs;
  conversation.feed("\x1b", 0, inputs);
  conversation.feed("\x1b[?62;c", 5, inputs);  // the answer follows the typed ESC at once
  EXPECT_EQ(Describe(inputs), Describe(Keys({C(27)})));
  EXPECT_FALSE(conversation.awaitingAnswers());

  TerminalConversation slow = Conversation();
  slow.ask({});
  inputs.clear();
  slow.feed("\x1b", 0, inputs);
  slow.feed("k\x1b[?62;c", 5, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(37)})));  // ESC k: Alt+K, as ever
}

TEST(TerminalConversation, NothingAskedNothingIsAnAnswer) {
  TerminalConversation conversation = Conversation();
  std::vector<Input> inputs;
  conversation.feed("\x1b[1;2R\x1b[?62;c\x1b[12;40R\x1b[1;5R", 0, inputs);
  // Shift+F3 and Ctrl+F3 in xterm; the rest names no key.
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(86), X(96)})));
}

TEST(TerminalConversation, BatchesAreAnsweredInTurn) {
  TerminalConversation conversation = Conversation();
  conversation.ask({.repeat = true});
  conversation.ask({.kittyKeyboard = true});
  std::vector<Input> inputs;
  conversation.feed("\x1b[1;4R\x1b[1;4R\x1b[?62;c", 0, inputs);
  EXPECT_TRUE(conversation.awaitingAnswers());  // the second fence is still out
  conversation.feed("\x1b[1;2R", 1, inputs);    // an answer to nothing the second asked
  conversation.feed("\x1b[?3u\x1b[?62;c", 2, inputs);
  EXPECT_FALSE(conversation.awaitingAnswers());
  EXPECT_TRUE(inputs.empty()) << Describe(inputs);
  TerminalFeatures features;
  conversation.capabilities().repeat.applyTo(features);
  EXPECT_TRUE(features.repeatWide);
  EXPECT_EQ(conversation.capabilities().kittyKeyboardFlags, 3);
}

TEST(TerminalConversation, PastesAndReportedKeysPassThrough) {
  TerminalConversation conversation = Conversation();
  conversation.ask(kStartup);
  std::vector<Input> inputs;
  conversation.feed("\x1b[200~C:\\X\r\n\x1b[201~\x1b[99;5u", 0, inputs);
  EXPECT_EQ(Describe(inputs), Describe({Pasted("C:\\X"), SignalKey(3)}));
}

TEST(TerminalConversation, PushingTheKittyProtocolMakesCsiPF1) {
  TerminalConversation conversation = Conversation();
  std::vector<Input> inputs;
  EXPECT_EQ(conversation.pushKittyKeys(), kKittyKeysPush);
  conversation.feed("\x1b[P", 0, inputs);
  EXPECT_EQ(conversation.popKittyKeys(), kKittyKeysPop);
  conversation.feed("\x1b[P", 0, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(59), X(83)})));
}

TEST(TerminalConversation, TheMetaFormFollowsTheDecodersSetting) {
  TerminalConversation conversation = Conversation();
  std::vector<Input> inputs;
  conversation.decoder().setMetaAsAlt(true);
  conversation.feed("\xC3\xA3", 0, inputs);
  conversation.decoder().setMetaAsAlt(false);
  conversation.feed("\xC3\xA9", 0, inputs);
  EXPECT_EQ(Describe(inputs), Describe(Keys({X(46), C(0x82)})));
}

}  // namespace
}  // namespace vox::test
