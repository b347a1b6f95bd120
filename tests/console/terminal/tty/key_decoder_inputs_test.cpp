// What the key decoder makes of bytes that are not keys: the terminal's answers, pastes, and
// the 8-bit meta form of Alt.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/terminal/tty/decoded_inputs.hpp"
#include "console/terminal/tty/key_decoder.hpp"

namespace vox::test {
namespace {

// The decoder's delay for a cut-short sequence, counted in the same units as the times given to
// feed and expire: a lone ESC fed at 100 has its deadline at 125.
constexpr int kDelay = 25;

// An answer that can only be an answer, never a key.
Input Answer(std::string body) { return Input{Input::Kind::kAnswer, false, Key{}, body}; }
// An answer whose bytes also spell a key, as CSI 1;2R is both a cursor report and xterm's
// Shift+F3; the decoder keeps both readings so the caller can choose.
Input AnswerOrKey(std::string body, Key key) {
  return Input{Input::Kind::kAnswer, true, key, body};
}

// One table row: the name labels a failure, the bytes are fed in a single read, and the inputs are
// what must come out, in order.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<Input> inputs;
};

// All bytes are fed at time 0 and then flushed, so whatever is still pending at the end (a lone
// ESC, a paste with no end) comes out without any delay passing.
std::vector<Input> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::vector<Input> inputs;
  decoder.feed(bytes, 0, inputs);
  decoder.flush(inputs);
  return inputs;
}

// A fresh decoder per case, so a sequence left open by one case cannot reach into the next;
// metaAsAlt applies to every case of the call.
void ExpectCases(const std::vector<Case>& cases, bool metaAsAlt = false) {
  for (const Case& c : cases) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    decoder.setMetaAsAlt(metaAsAlt);
    EXPECT_EQ(Describe(Decode(decoder, c.bytes)), Describe(c.inputs)) << c.name;
  }
}

// Each answer comes out whole as one input with the leading ESC [ stripped, including the
// intermediate $ of a mode report, while keys on either side stay keys.
TEST(KeyDecoderInputs, AnswersAreToldFromKeys) {
  ExpectCases({
      {"xterm's device attributes",
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29c",
       {Answer("?64;1;2;6;9;15;16;17;18;21;22;28;29c")}},
      {"kitty keyboard flags", "\x1b[?0u", {Answer("?0u")}},
      {"a mode's report is whole, not cut at its $", "\x1b[?2026;2$y", {Answer("?2026;2$y")}},
      {"secondary device attributes", "\x1b[>41;390;0c", {Answer(">41;390;0c")}},
      {"a mouse report", "\x1b[<0;10;5M", {Answer("<0;10;5M")}},
      {"a cursor position that is no key", "\x1b[12;40R", {Answer("12;40R")}},
      {"a cursor position that is xterm's Shift+F3", "\x1b[1;2R", {AnswerOrKey("1;2R", X(86))}},
      {"the ESC before an answer was a key of its own",
       "\x1b\x1b[?62;c",
       {Input::OfKey(C(27)), Answer("?62;c")}},
      {"keys around an answer",
       "a\x1b[?62;cb",
       {Input::OfKey(C('a')), Answer("?62;c"), Input::OfKey(C('b'))}},
      {"rxvt's Shift+Home still ends at its $", "\x1b[7$", Keys({X(71)})},
  });
}

// The overload that fills keys only drops pure answers but keeps the key reading of an ambiguous
// one, so CSI 1;2R still gives Shift+F3 (x86) before the z.
TEST(KeyDecoderInputs, KeysAloneDropAnswersAsBefore) {
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Key> keys;
  decoder.feed("\x1b[?2026;2$y\x1b[?62;c\x1b[1;2Rz", 0, keys);
  decoder.flush(keys);
  EXPECT_EQ(Describe(keys), Describe({X(86), C('z')}));
}

// An answer cut after "ESC [ 1 ;" with its rest a long time later.
std::vector<Input> SlowAnswer(AnswerWait wait) {
  // The wait is set before the first bytes arrive, since it decides whether the fragment gets a
  // deadline at all.
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  decoder.setAnswerWait(wait);
  std::vector<Input> inputs;
  decoder.feed("\x1b[1;", 0, inputs);
  // When the fragment has a deadline it expires exactly there; when it has none this is skipped
  // and only the late expire at 10000 runs.
  if (const auto deadline = decoder.deadline()) decoder.expire(*deadline, inputs);
  decoder.expire(10000, inputs);
  // The rest arrives only after both expiries, so it joins the fragment only if the fragment
  // survived them.
  decoder.feed("4R", 10000, inputs);
  decoder.flush(inputs);
  return inputs;
}

// Whether answers are due late or now, the fragment survives the long gap and CSI 1;4R comes out
// whole, with its Alt+Shift+F3 reading.
TEST(KeyDecoderInputs, ACutShortSequenceWaitsWithoutLimitWhileAnswersAreDue) {
  // CSI 1;4R is also xterm's Alt+Shift+F3.
  const std::vector<Input> whole = {AnswerOrKey("1;4R", X(106))};
  EXPECT_EQ(Describe(SlowAnswer(AnswerWait::kLate)), Describe(whole));
  // With no answers due, the fragment is dropped once its delay has passed, and the late "4R"
  // reads as two plain characters.
  EXPECT_EQ(Describe(SlowAnswer(AnswerWait::kNow)), Describe(whole));
  // Nothing asked: the first part is a broken key, dropped after the delay.
  EXPECT_EQ(Describe(SlowAnswer(AnswerWait::kNone)), Describe(Keys({C('4'), C('R')})));
}

// A lone ESC is held without a deadline only while answers are due now; with none due or due late,
// it becomes the Esc key once its delay has passed.
TEST(KeyDecoderInputs, ALoneEscWaitsWithoutLimitOnlyWhileTheProgramWaitsForAnswers) {
  for (const AnswerWait wait : {AnswerWait::kNone, AnswerWait::kLate, AnswerWait::kNow}) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    decoder.setAnswerWait(wait);
    std::vector<Input> inputs;
    decoder.feed("\x1b", 100, inputs);
    // While answers are due now there is no deadline, and even a far-off expire leaves the ESC
    // pending.
    if (wait == AnswerWait::kNow) {
      EXPECT_FALSE(decoder.deadline().has_value());
      decoder.expire(100000, inputs);
      EXPECT_TRUE(inputs.empty());
      // The wait over, the ESC has long had its delay.
      decoder.setAnswerWait(AnswerWait::kLate);
    }
    // The deadline counts from when the ESC arrived at 100, not from when the wait changed, so the
    // expire at 100000 is already past it.
    EXPECT_EQ(decoder.deadline(), 100 + kDelay);
    decoder.expire(100000, inputs);
    EXPECT_EQ(Describe(inputs), Describe(Keys({C(27)}))) << static_cast<int>(wait);
  }
}

// With metaAsAlt on, a character whose code is the meta bit added to an ASCII key (c with the meta
// bit is 0xE3, sent as UTF-8 C3 A3) decodes to that Alt key, and case does not matter, since Alt+c
// and Alt+Shift+c give the same scan 46; a byte with no PC Alt key, or a character above 0xFF,
// stays a character.
TEST(KeyDecoderInputs, The8BitMetaFormIsAltWhereNoFieldIsOpen) {
  ExpectCases(
      {
          {"alt+c from a stock xterm", "\xC3\xA3", Keys({X(46)})},
          {"alt+shift+c", "\xC3\x83", Keys({X(46)})},
          {"alt+q", "\xC3\xB1", Keys({X(16)})},
          {"alt+1", "\xC2\xB1", Keys({X(120)})},
          {"alt+=", "\xC2\xBD", Keys({X(131)})},
          {"alt+i is e acute's byte", "\xC3\xA9", Keys({X(23)})},
          {"alt+! names no PC key: the character stays", "\xC2\xA1", Keys({C(0xAD)})},
          {"beyond the 8-bit range: a character", "\xE2\x96\x91", Keys({C(0xB0)})},
          {"the ESC form still works",
           "\x1b"
           "c",
           Keys({X(46)})},
      },
      /*metaAsAlt=*/true);
  // With metaAsAlt off, as in a field, the same bytes are characters mapped to code page 437: one
  // the page lacks gives nothing, and e acute gives 0x82; the ESC-prefixed Alt form works either
  // way.
  ExpectCases({
      {"in a field a-tilde is no code page 437 character", "\xC3\xA3", {}},
      {"in a field e acute is itself", "\xC3\xA9", Keys({C(0x82)})},
      {"in a field the ESC form is still alt+c",
       "\x1b"
       "c",
       Keys({X(46)})},
  });
}

// The paste brackets ESC[200~ and ESC[201~ wrap one paste input whose text has already been turned
// into code page 437, with line ends, tabs, control glyphs, invalid bytes, C1 controls and ESC
// bytes taken out; a paste that is empty after this gives no input, and one the input's end cuts
// short keeps what came.
TEST(KeyDecoderInputs, APasteIsOneInputOfItsCharacters) {
  ExpectCases({
      {"a path", "\x1b[200~C:\\COMMS\x1b[201~", {Pasted("C:\\COMMS")}},
      {"line ends and tabs dropped: a paste never accepts a field",
       "\x1b[200~one\r\ntwo\tthree\n\x1b[201~",
       {Pasted("onetwothree")}},
      {"UTF-8 in code page 437", "\x1b[200~caf\xC3\xA9\x1b[201~", {Pasted("caf\x82")}},
      {"characters the code page lacks dropped", "\x1b[200~5\xE2\x82\xAC\x1b[201~", {Pasted("5")}},
      {"glyphs of control codes dropped (U+266A is code 13)",
       "\x1b[200~a\xE2\x99\xAA\xE2\x98\xBA\xE2\x8C\x82z\x1b[201~",
       {Pasted("az")}},
      {"bytes that are no character dropped",
       "\x1b[200~x\xE0\x81\x81\xC3y\x1b[201~",
       {Pasted("xy")}},
      {"sequences inside lose their ESC",
       "\x1b[200~\x1b[31mred\x1b[A\x1b[201~",
       {Pasted("[31mred[A")}},
      {"C1 controls dropped",
       "\x1b[200~a\xC2\x85"
       "b\x1b[201~",
       {Pasted("ab")}},
      {"an empty paste is nothing", "\x1b[200~\r\n\x1b[201~", {}},
      {"keys around a paste",
       "a\x1b[200~bc\x1b[201~\r",
       {Input::OfKey(C('a')), Pasted("bc"), Input::OfKey(C(13))}},
      {"the ESC before a paste was a key",
       "\x1b\x1b[200~p\x1b[201~",
       {Input::OfKey(C(27)), Pasted("p")}},
      {"a paste the input's end cuts short", "\x1b[200~half", {Pasted("half")}},
      {"a paste cut short in its end", "\x1b[200~half\x1b[20", {Pasted("half[20")}},
  });
}

TEST(KeyDecoderInputs, APasteSplitOverManyReadsIsStillOne) {
  // The same keys and paste as each set sends them: E acute is two bytes in UTF-8, one in the
  // others.
  const std::vector<std::pair<Charset, std::string>> sent = {
      {Charset::kUtf8, "k\x1b[200~C:\\CAF\xC3\x89\r\n\x1b[201~\x1b[A"},
      {Charset::kLatin1, "k\x1b[200~C:\\CAF\xC9\r\n\x1b[201~\x1b[A"},
      {Charset::kLatin9, "k\x1b[200~C:\\CAF\xC9\r\n\x1b[201~\x1b[A"},
      {Charset::kCp437, "k\x1b[200~C:\\CAF\x90\r\n\x1b[201~\x1b[A"},
  };
  // Every set's E acute maps to code page 437's 0x90, so all four byte strings must decode alike.
  const std::string expected =
      Describe({Input::OfKey(C('k')), Pasted("C:\\CAF\x90"), Input::OfKey(X(72))});
  for (const auto& [charset, bytes] : sent) {
    // Every pair of cut points splits the bytes into three reads; when cut equals cut2 the middle
    // read is empty, which must be harmless too.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      for (std::size_t cut2 = cut; cut2 < bytes.size(); ++cut2) {
        KeyDecoder decoder(KeyProfile::kXterm, kDelay);
        decoder.setInputCharset(charset);
        std::vector<Input> inputs;
        decoder.feed(bytes.substr(0, cut), 0, inputs);
        decoder.feed(bytes.substr(cut, cut2 - cut), 0, inputs);
        decoder.feed(bytes.substr(cut2), 0, inputs);
        // One expire past the delay once all reads are in settles anything still pending, as the
        // read loop would after a quiet moment.
        decoder.expire(kDelay, inputs);
        EXPECT_EQ(Describe(inputs), expected)
            << "set " << static_cast<int>(charset) << ", cut at " << cut << " and " << cut2;
      }
    }
  }
  // Once begun, a paste waits for its end however long the reads take.
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Input> inputs;
  // Once the paste has begun there is no deadline, even with long gaps between reads and with the
  // end marker itself split across reads.
  decoder.feed("\x1b[200~C:", 0, inputs);
  EXPECT_FALSE(decoder.deadline().has_value());
  decoder.expire(10000, inputs);
  decoder.feed("\\X\x1b[2", 10000, inputs);
  EXPECT_FALSE(decoder.deadline().has_value());
  decoder.expire(20000, inputs);
  decoder.feed("01~", 20000, inputs);
  EXPECT_EQ(Describe(inputs), Describe({Pasted("C:\\X")}));
}

TEST(KeyDecoderInputs, APasteWhoseEndNeverComesEndsAtItsLongest) {
  // The paste limit; the bytes hold exactly that many characters and then no end marker.
  const std::size_t longest = BracketedPaste::kLongest;
  // Reads of 1000 bytes reach the limit over several feeds; a read of longest + 10 covers all
  // longest + 8 bytes at once, so the limit must also hold inside a single read.
  for (const std::size_t read : {std::size_t{1000}, longest + 10}) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    std::vector<Input> inputs;
    std::string bytes = "\x1b[200~" + std::string(longest, 'x') + "\rz";
    for (std::size_t at = 0; at < bytes.size(); at += read) {
      decoder.feed(bytes.substr(at, read), 0, inputs);
    }
    // The paste is closed at its limit, so nothing is left waiting for a delay.
    EXPECT_FALSE(decoder.deadline().has_value());
    // One paste of exactly longest characters, then the carriage return and z that followed,
    // decoded as ordinary keys rather than swallowed.
    ASSERT_EQ(inputs.size(), 3u) << read;
    EXPECT_EQ(inputs[0], Pasted(std::string(longest, 'x')));
    // What follows is typed again.
    EXPECT_EQ(inputs[1], Input::OfKey(C(13)));
    EXPECT_EQ(inputs[2], Input::OfKey(C('z')));
  }
}

// A terminal pastes in the set it types in, so a paste's bytes are read as typed keys are;
// what code page 437 lacks, and what would act as a key, is dropped in every set.
TEST(KeyDecoderInputs, APasteIsReadInTheSetKeysComeIn) {
  struct SetCase {
    const char* name;
    Charset charset;
    std::string pasted;
    std::string field;
  };
  const std::vector<SetCase> cases = {
      {"e acute in UTF-8", Charset::kUtf8, "caf\xC3\xA9", "caf\x82"},
      {"e acute in Latin-1", Charset::kLatin1, "caf\xE9", "caf\x82"},
      {"e acute in Latin-9", Charset::kLatin9, "caf\xE9", "caf\x82"},
      {"e acute in code page 437", Charset::kCp437, "caf\x82", "caf\x82"},
      {"a pound sign in Latin-1", Charset::kLatin1, "5\xA3", "5\x9C"},
      {"one half in Latin-1", Charset::kLatin1, "1\xBD", "1\xAB"},
      {"the same byte is Latin-9's oe, which code page 437 lacks", Charset::kLatin9, "1\xBD", "1"},
      {"Latin-9's euro sign, which code page 437 lacks", Charset::kLatin9, "5\xA4", "5"},
      {"the UTF-8 form in Latin-1: two characters code page 437 lacks", Charset::kLatin1,
       "a\xC3\xA9z", "az"},
      {"a Latin-1 byte in UTF-8 is no character", Charset::kUtf8, "a\xE9z", "az"},
      {"Latin-1's C1 controls dropped", Charset::kLatin1, "a\x85z", "az"},
      {"in code page 437 the same byte is a grave", Charset::kCp437, "a\x85z", "a\x85z"},
      {"lines and corners in code page 437", Charset::kCp437, "\xC9\xCD\xBB", "\xC9\xCD\xBB"},
      {"line ends and tabs dropped in a single-byte set", Charset::kLatin9, "one\r\ntwo\tthree\n",
       "onetwothree"},
      {"the pilcrow is code 20, a key: dropped", Charset::kLatin1, "a\xB6z", "az"},
      {"a byte beyond ASCII in the C locale is no character", Charset::kAscii, "a\xE9z", "az"},
  };
  for (const SetCase& c : cases) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    // The set must be chosen before the paste is fed, since it decides how each pasted byte
    // becomes a character.
    decoder.setInputCharset(c.charset);
    EXPECT_EQ(Describe(Decode(decoder, "\x1b[200~" + c.pasted + "\x1b[201~")),
              Describe({Pasted(c.field)}))
        << c.name;
  }
}

// A terminal set to a single-byte locale sends a character beyond ASCII as one byte in that
// set; read in it, it is the same key as its UTF-8 form.
TEST(KeyDecoderInputs, KeysInASingleByteSetAreReadInIt) {
  // Each row chooses both the set and the meta form, since whether one byte beyond ASCII is a
  // character or an Alt key depends on both.
  struct SetCase {
    const char* name;
    Charset charset;
    bool metaAsAlt;
    std::string bytes;
    std::vector<Key> keys;
  };
  const std::vector<SetCase> cases = {
      {"e acute in Latin-1", Charset::kLatin1, false, "\xE9", {C(0x82)}},
      {"e acute in Latin-9", Charset::kLatin9, false, "\xE9", {C(0x82)}},
      {"a pound sign in Latin-1", Charset::kLatin1, false, "\xA3", {C(0x9C)}},
      {"Latin-9's euro sign, which code page 437 lacks", Charset::kLatin9, false, "\xA4", {}},
      {"Latin-1's currency sign there", Charset::kLatin1, false, "\xA4", {}},
      {"the meta form of Alt+C with no field open", Charset::kLatin1, true, "\xE3", {X(46)}},
      {"the meta form in a field: a character code page 437 lacks",
       Charset::kLatin1,
       false,
       "\xE3",
       {}},
      {"a byte beyond ASCII in the C locale is no key", Charset::kAscii, false, "\xE9x", {C('x')}},
      {"the UTF-8 form read as two Latin-1 characters", Charset::kLatin1, false, "\xC3\xA9", {}},
      {"ESC and a Latin-1 letter: no PC key, and nothing left over",
       Charset::kLatin1,
       false,
       "\x1b\xE9"
       "a",
       {C('a')}},
  };
  // A decoder is built per row, so the set and meta choice of one row never reach another.
  for (const SetCase& c : cases) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    decoder.setInputCharset(c.charset);
    decoder.setMetaAsAlt(c.metaAsAlt);
    // An empty key list means the bytes must produce nothing, as for a character code page 437
    // lacks or an ESC followed by a letter with no Alt key.
    EXPECT_EQ(Describe(Decode(decoder, c.bytes)), Describe(Keys(c.keys))) << c.name;
  }
}

}  // namespace
}  // namespace vox::test
