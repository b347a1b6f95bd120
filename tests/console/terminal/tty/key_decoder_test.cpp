// The key decoder on tables of byte strings from real terminals.
#include "console/terminal/tty/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/tty/decoded_inputs.hpp"

namespace vox::test {
namespace {

// The delay a lone ESC or an unfinished sequence waits, in the same units as the times given to
// feed and expire; it serves both as the decoder's setting and as the moment Decode expires at.
constexpr int kDelay = 25;

// Feeds every byte at time 0, then expires at exactly kDelay, so anything still pending is decided
// as if a pause followed the input: "\x1b" alone yields C(27) only through that expire, and
// "\x1bO" becomes alt+O rather than the start of a sequence.
std::vector<Key> Decode(const std::string& bytes, KeyProfile profile = KeyProfile::kXterm) {
  KeyDecoder decoder(profile, kDelay);
  std::vector<Key> keys;
  decoder.feed(bytes, 0, keys);
  decoder.expire(kDelay, keys);
  return keys;
}

// One named input and the keys it must give, in order; an empty list means the bytes must give no
// key at all.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

// Compares the text Describe gives for both lists, so a mismatch prints both as readable strings,
// with the case's name streamed into the failure message.
void ExpectCases(const std::vector<Case>& cases, KeyProfile profile = KeyProfile::kXterm) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, profile)), Describe(c.keys)) << c.name;
  }
}

// Both 8 and 127 come out as C(8), while NUL is the one control byte that becomes an extended key,
// X(3), rather than C(0).
TEST(KeyDecoder, OrdinaryAndControlCharacters) {
  ExpectCases({
      {"printable", "aZ9 ~", {C('a'), C('Z'), C('9'), C(' '), C('~')}},
      {"enter", "\r", {C(13)}},
      {"ctrl+j", "\n", {C(10)}},
      {"tab", "\t", {C(9)}},
      {"backspace as 8", "\b", {C(8)}},
      {"backspace as 127", "\x7f", {C(8)}},
      {"ctrl+a and ctrl+z", "\x01\x1a", {C(1), C(26)}},
      {"ctrl+c", "\x03", {C(3)}},
      {"ctrl+2 sends NUL", std::string(1, '\0'), {X(3)}},
      {"lone escape", "\x1b", {C(27)}},
  });
}

// Typed UTF-8 comes out as the code page 437 byte of the same glyph, so é (C3 A9) gives C(0x82); a
// character with no such glyph gives no key, and a broken sequence loses only its own bytes, not
// the letter after it.
TEST(KeyDecoder, TypedNonAsciiCharactersBecomeTheirCodePageByte) {
  ExpectCases({
      {"e acute", "\xC3\xA9", {C(0x82)}},
      {"pound", "\xC2\xA3", {C(0x9C)}},
      {"light shade", "\xE2\x96\x91", {C(0xB0)}},
      {"no cp437 glyph: euro", "\xE2\x82\xAC", {}},
      {"stray continuation byte",
       "\x80"
       "a",
       {C('a')}},
      {"broken sequence keeps what follows",
       "\xC3"
       "a",
       {C('a')}},
      {"four bytes, no cp437 glyph", "\xF0\x9F\x98\x80", {}},
  });
}

// Overlong forms, surrogates and code points past U+10FFFF are dropped whole; the bytes after them
// still decode, including an escape sequence or a letter that follows a bad alt prefix.
TEST(KeyDecoder, BytesThatAreNoCharacterAreNoKey) {
  // Read as strictly as host names: each of these once became a letter or a glyph.
  ExpectCases({
      {"overlong A (three bytes)", "\xE0\x81\x81", {}},
      {"overlong A (two bytes)", "\xC1\x81", {}},
      {"overlong slash (four bytes)", "\xF0\x80\x80\xAF", {}},
      {"surrogate", "\xED\xA0\x80", {}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
      {"lead byte that leads nothing", "\xFF", {}},
      {"stray continuation bytes", "\x80\xBF", {}},
      {"overlong, then a letter", "\xE0\x81\x81z", {C('z')}},
      {"surrogate, then a key", "\xED\xA0\x80\x1b[A", {X(72)}},
      {"alt with an overlong form", "\x1b\xE0\x81\x81", {}},
      {"alt with a stray byte, then a letter", "\x1b\x80q", {C('q')}},
  });
}

// The first piece is fed at time 1 less than the second, well inside the delay, so a well-formed
// lead must wait and join its continuation; a prefix that can only end overlong or as a surrogate
// must not swallow the letter after it.
TEST(KeyDecoder, ACharacterCutAcrossReadsWaitsForItsRest) {
  struct Split {
    const char* name;
    std::string first, second;
    std::vector<Key> keys;
  };
  const Split splits[] = {
      {"e acute after its lead", "\xC3", "\xA9", {C(0x82)}},
      {"light shade after two bytes", "\xE2\x96", "\x91", {C(0xB0)}},
      {"a prefix that can only end overlong", "\xE0\x81", "\x81z", {C('z')}},
      {"a surrogate's prefix", "\xED\xA0", "\x80z", {C('z')}},
      {"a lead, then a letter", "\xC3", "a", {C('a')}},
  };
  for (const Split& k : splits) {
    // A fresh decoder per split keeps one case's leftover state out of the next.
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    std::vector<Key> keys;
    decoder.feed(k.first, 0, keys);
    decoder.feed(k.second, 1, keys);
    // Expiring at 1 + kDelay decides anything the second piece left pending.
    decoder.expire(1 + kDelay, keys);
    EXPECT_EQ(Describe(keys), Describe(k.keys)) << k.name;
  }
  // A well-formed beginning waits only as long as a lone ESC does, then is dropped.
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Key> keys;
  // Two bytes of a three-byte character fed at 0 set the deadline to 0 + kDelay = 25, the same as
  // a lone ESC would.
  decoder.feed("\xE2\x96", 0, keys);
  EXPECT_EQ(decoder.deadline(), kDelay);
  // At time 25 the unfinished character is dropped, so the 0x91 fed at 26 is a stray continuation
  // byte and only 'a' remains.
  decoder.expire(kDelay, keys);
  decoder.feed(
      "\x91"
      "a",
      kDelay + 1, keys);
  EXPECT_EQ(Describe(keys), Describe({C('a')}));
}

// Each terminal's spelling of a cursor key maps to the same extended code; shift with an arrow
// (modifier 2) is ignored, while ctrl (5) and alt (3) give codes of their own, e.g. ctrl+left
// X(115) against left X(75).
TEST(KeyDecoder, CursorBlockFromEveryTerminal) {
  ExpectCases({
      {"xterm up", "\x1b[A", {X(72)}},
      {"xterm down", "\x1b[B", {X(80)}},
      {"xterm right", "\x1b[C", {X(77)}},
      {"xterm left", "\x1b[D", {X(75)}},
      {"application up", "\x1bOA", {X(72)}},
      {"xterm home", "\x1b[H", {X(71)}},
      {"xterm end", "\x1b[F", {X(79)}},
      {"application home", "\x1bOH", {X(71)}},
      {"linux/tmux home", "\x1b[1~", {X(71)}},
      {"linux/tmux end", "\x1b[4~", {X(79)}},
      {"rxvt home", "\x1b[7~", {X(71)}},
      {"rxvt end", "\x1b[8~", {X(79)}},
      {"insert", "\x1b[2~", {X(82)}},
      {"delete", "\x1b[3~", {X(83)}},
      {"page up", "\x1b[5~", {X(73)}},
      {"page down", "\x1b[6~", {X(81)}},
      {"shift+up is up", "\x1b[1;2A", {X(72)}},
      {"rxvt shift+left", "\x1b[d", {X(75)}},
      {"ctrl+left", "\x1b[1;5D", {X(115)}},
      {"ctrl+right", "\x1b[1;5C", {X(116)}},
      {"ctrl+end", "\x1b[1;5F", {X(117)}},
      {"ctrl+home", "\x1b[1;5H", {X(119)}},
      {"ctrl+page down", "\x1b[6;5~", {X(118)}},
      {"ctrl+page up", "\x1b[5;5~", {X(132)}},
      {"rxvt ctrl+left", "\x1bOd", {X(115)}},
      {"rxvt ctrl+page up", "\x1b[5^", {X(132)}},
      {"ctrl+up (not a PC key the console delivers)", "\x1b[1;5A", {X(141)}},
      {"alt+up", "\x1b[1;3A", {X(152)}},
      {"shift+tab", "\x1b[Z", {X(15)}},
      {"keypad centre", "\x1b[E", {X(76)}},
  });
}

// F1 to F10 map to 59 to 68 and F11, F12 to 133, 134, with shift, ctrl and alt each moving to
// their own range; F13 to F20 count as shift+F1 to shift+F8 under the xterm profile.
TEST(KeyDecoder, FunctionKeysAndTheirModifiers) {
  ExpectCases({
      {"xterm F1", "\x1bOP", {X(59)}},
      {"xterm F4", "\x1bOS", {X(62)}},
      {"vt F1 (rxvt, PuTTY)", "\x1b[11~", {X(59)}},
      {"linux console F1", "\x1b[[A", {X(59)}},
      {"linux console F5", "\x1b[[E", {X(63)}},
      {"F5", "\x1b[15~", {X(63)}},
      {"F6", "\x1b[17~", {X(64)}},
      {"F10", "\x1b[21~", {X(68)}},
      {"F11", "\x1b[23~", {X(133)}},
      {"F12", "\x1b[24~", {X(134)}},
      {"shift+F1", "\x1b[1;2P", {X(84)}},
      {"ctrl+F1", "\x1b[1;5P", {X(94)}},
      {"alt+F1", "\x1b[1;3P", {X(104)}},
      {"alt+F4", "\x1b[1;3S", {X(107)}},
      {"alt+F6", "\x1b[17;3~", {X(109)}},
      {"alt+F9", "\x1b[20;3~", {X(112)}},
      {"shift+F10", "\x1b[21;2~", {X(93)}},
      {"ctrl+F10", "\x1b[21;5~", {X(103)}},
      {"shift+F11", "\x1b[23;2~", {X(135)}},
      {"shift+F12", "\x1b[24;2~", {X(136)}},
      {"ctrl+F11", "\x1b[23;5~", {X(137)}},
      {"ctrl+F12", "\x1b[24;5~", {X(138)}},
      {"alt+F11", "\x1b[23;3~", {X(139)}},
      {"alt+F12", "\x1b[24;3~", {X(140)}},
      {"F13 is shift+F1", "\x1b[25~", {X(84)}},
      {"F20 is shift+F8", "\x1b[34~", {X(91)}},
      {"old xterm shift+F1", "\x1bO2P", {X(84)}},
  });
}

// st outside application mode sends editing commands such as "\x1b[4h" for insert, which must
// decode to the same keys as the VT220 numbers other terminals send; rxvt-unicode marks shift with
// $ and ctrl with ^.
TEST(KeyDecoder, TheEditingKeysOfEveryStockTerminal) {
  ExpectCases({
      // st, its keypad not in application mode: the editing commands the keys name.
      {"st insert", "\x1b[4h", {X(82)}},
      {"st shift+insert", "\x1b[4l", {X(82)}},
      {"st ctrl+insert", "\x1b[L", {X(146)}},
      {"st delete", "\x1b[P", {X(83)}},
      {"st shift+delete", "\x1b[2K", {X(83)}},
      {"st ctrl+delete", "\x1b[M", {X(147)}},
      {"st home", "\x1b[H", {X(71)}},
      {"st shift+home", "\x1b[2J", {X(71)}},
      {"st end", "\x1b[4~", {X(79)}},
      {"st shift+end", "\x1b[K", {X(79)}},
      {"st ctrl+end", "\x1b[J", {X(117)}},
      {"st keypad centre", "\x1b[E", {X(76)}},
      // st in application mode, xterm, VTE, alacritty, konsole, foot, kitty without its
      // protocol: the VT220 numbers.
      {"insert", "\x1b[2~", {X(82)}},
      {"shift+insert", "\x1b[2;2~", {X(82)}},
      {"ctrl+insert", "\x1b[2;5~", {X(146)}},
      {"delete", "\x1b[3~", {X(83)}},
      {"ctrl+delete", "\x1b[3;5~", {X(147)}},
      {"alt+delete", "\x1b[3;3~", {X(163)}},
      {"application home", "\x1b[1~", {X(71)}},
      {"ctrl+end", "\x1b[1;5F", {X(117)}},
      {"kitty shift+F3 (not the cursor report's shape)", "\x1b[13;2~", {X(86)}},
      {"keypad enter in application mode", "\x1bOM", {C(13)}},
      {"keypad plus in application mode", "\x1bOk", {C('+')}},
      {"keypad 7 in application mode", "\x1bOw", {C('7')}},
      // rxvt-unicode: shifted keys end in $, controlled ones in ^.
      {"rxvt home", "\x1b[7~", {X(71)}},
      {"rxvt shift+home", "\x1b[7$", {X(71)}},
      {"rxvt ctrl+home", "\x1b[7^", {X(119)}},
      {"rxvt ctrl+end", "\x1b[8^", {X(117)}},
      {"rxvt shift+delete", "\x1b[3$", {X(83)}},
      {"rxvt ctrl+delete", "\x1b[3^", {X(147)}},
      {"rxvt ctrl+right", "\x1bOc", {X(116)}},
  });
}

TEST(KeyDecoder, RxvtAndPuttyShiftTheFunctionKeysDifferently) {
  // Under the rxvt profile "\x1b[23~" and "\x1b[24~" are shift+F1 and shift+F2, where the xterm
  // profile reads them as F11 and F12, and an extra leading ESC adds alt to the key that follows.
  ExpectCases(
      {
          {"23~ is shift+F1", "\x1b[23~", {X(84)}},
          {"24~ is shift+F2", "\x1b[24~", {X(85)}},
          {"25~ is shift+F3", "\x1b[25~", {X(86)}},
          {"34~ is shift+F10", "\x1b[34~", {X(93)}},
          {"ctrl+F1", "\x1b[11^", {X(94)}},
          {"shift+F11", "\x1b[23$", {X(135)}},
          {"ctrl+F12", "\x1b[24^", {X(138)}},
          {"alt+F1 with the ESC prefix", "\x1b\x1b[11~", {X(104)}},
          {"alt+up with the ESC prefix", "\x1b\x1b[A", {X(152)}},
      },
      KeyProfile::kRxvt);
  // ProfileForTerm picks the rxvt profile for rxvt and PuTTY names and the xterm profile for the
  // others listed.
  EXPECT_EQ(ProfileForTerm("rxvt-unicode-256color"), KeyProfile::kRxvt);
  EXPECT_EQ(ProfileForTerm("putty"), KeyProfile::kRxvt);
  EXPECT_EQ(ProfileForTerm("xterm-256color"), KeyProfile::kXterm);
  EXPECT_EQ(ProfileForTerm("tmux-256color"), KeyProfile::kXterm);
  EXPECT_EQ(ProfileForTerm("linux"), KeyProfile::kXterm);
}

TEST(KeyDecoder, AltWithLettersAndDigits) {
  // ESC then a letter is alt with that letter, upper or lower case alike; a digit or "=" has its
  // own code, while punctuation without one gives nothing.
  ExpectCases({
      {"alt+c",
       "\x1b"
       "c",
       {X(46)}},
      {"alt+C",
       "\x1b"
       "C",
       {X(46)}},
      {"alt+q", "\x1bq", {X(16)}},
      {"alt+m", "\x1bm", {X(50)}},
      {"alt+1",
       "\x1b"
       "1",
       {X(120)}},
      {"alt+0",
       "\x1b"
       "0",
       {X(129)}},
      {"alt+=", "\x1b=", {X(131)}},
      {"alt+O after a pause", "\x1bO", {X(24)}},
      {"alt+backspace", "\x1b\x7f", {X(14)}},
      {"alt with punctuation names no key", "\x1b!", {}},
  });
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
  // Reports, unknown numbers and sequences too long or cut short are dropped whole, but a control
  // byte that breaks a sequence still comes through as a key, as does text after 140 bytes of
  // garbage.
  ExpectCases({
      {"mouse report", "\x1b[<0;10;5M", {}},
      {"focus report", "\x1b[I", {}},
      {"unknown tilde number", "\x1b[99~", {}},
      {"parameters too large", "\x1b[99999999~", {}},
      {"broken by a control character", "\x1b[1\x01", {C(1)}},
      {"cut short, then nothing", "\x1b[1;5", {}},
      {"garbage too long", "\x1b[" + std::string(140, '1') + "~a", {C('a')}},
      {"sequence then text", "\x1b[Ahi", {X(72), C('h'), C('i')}},
      {"two escapes", "\x1b\x1b", {C(27), C(27)}},
      {"escape then a sequence's start", "\x1b\x1bx", {C(27), X(45)}},
  });
}

TEST(KeyDecoder, WithoutTheAltPrefixEscAndALetterAreTwoKeys) {
  // With the alt prefix off, ESC followed by a printable byte stays two keys, yet "\x1b[A" is
  // still read as up.
  KeyDecoder decoder(KeyProfile::kXterm, kDelay, /*altPrefix=*/false);
  std::vector<Key> keys;
  decoder.feed(
      "\x1b"
      "C:\x1b[A",
      0, keys);
  // flush decides what is pending without a time, unlike expire.
  decoder.flush(keys);
  EXPECT_EQ(Describe(keys), Describe({C(27), C('C'), C(':'), X(72)}));
}

TEST(KeyDecoder, ALoneEscWaitsForItsDelayOnly) {
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Key> keys;
  // Feeding at 1000 shows the deadline counts from the feed's own time, not from zero.
  decoder.feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.deadline(), 1000 + kDelay);
  // One unit before the deadline nothing is decided yet.
  decoder.expire(1000 + kDelay - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.expire(1000 + kDelay, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], Key::Char(27));
  // Once the ESC is delivered nothing is pending, so there is no deadline.
  EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsStillOneKey) {
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Key> keys;
  decoder.feed("\x1b", 0, keys);
  decoder.feed("[1;", 10, keys);
  // Gaps of 10 and 20 are each under kDelay, so the pieces join into ctrl+left.
  decoder.feed("5D", 30, keys);  // each piece within the delay of the last
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], Key::Extended(115));
}

// Every cut point of each input, fed as two pieces at the same time with nothing expired between,
// must give the same keys as one feed, under both profiles.
TEST(KeyDecoder, WhereTheReadsAreCutChangesNoKey) {
  // The last was found by fuzzing: garbage longer than any sequence, cut by a read, left its
  // tail to be read as typed characters.
  const std::string inputs[] = {
      "\x1b[" + std::string(140, '1') + "~a",
      "a\x1b[1;5D\x1bOP\x1b[15~\xc3\xa9\x1b\x1bx",
      "A\x1b[0000040045707183400457071831 1:59511:59581354\x94\xa2",
      "\xE0\x81\x81\xC3\xA9\xED\xA0\x80\xF0\x9F\x98\x80x\x1b\xE2\x96\x91",
  };
  for (const std::string& bytes : inputs) {
    for (KeyProfile profile : {KeyProfile::kXterm, KeyProfile::kRxvt}) {
      KeyDecoder whole(profile, kDelay);
      std::vector<Key> once;
      whole.feed(bytes, 0, once);
      whole.flush(once);
      // Cuts run from 1 to size - 1, so neither piece is ever empty.
      for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        KeyDecoder pieces(profile, kDelay);
        std::vector<Key> split;
        pieces.feed(bytes.substr(0, cut), 0, split);
        pieces.feed(bytes.substr(cut), 0, split);
        pieces.flush(split);
        EXPECT_EQ(Describe(split), Describe(once)) << "cut at " << cut << " of " << bytes;
      }
    }
  }
}

TEST(KeyDecoder, FlushDecidesEverythingAtTheEndOfInput) {
  KeyDecoder decoder(KeyProfile::kXterm, kDelay);
  std::vector<Key> keys;
  // After "a", the trailing ESC is pending; flush must turn it into C(27) instead of leaving it
  // waiting.
  decoder.feed("a\x1b", 0, keys);
  decoder.flush(keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], Key::Char(27));
}

}  // namespace
}  // namespace vox::test
