// Keys as the kitty keyboard protocol reports them (with its disambiguating flag pushed), and
// xterm's and tmux's CSI 27 form, read as the PC keys the wizard knows.
#include "console/terminal/tty/reported_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/tty/decoded_inputs.hpp"
#include "console/terminal/tty/input_modes.hpp"
#include "console/terminal/tty/key_decoder.hpp"

namespace vox::test {
namespace {

constexpr int kDelay = 25;

// One report and the inputs it must decode to, in order; an empty list means the bytes must yield
// nothing at all.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<Input> inputs;
};

// Each case gets a fresh decoder, so no half-read sequence or protocol setting carries from one
// case into the next. kittyKeys defaults to true because nearly every case is a report made with
// the protocol pushed.
void ExpectCases(const std::vector<Case>& cases, bool kittyKeys = true) {
  for (const Case& c : cases) {
    KeyDecoder decoder(KeyProfile::kXterm, kDelay);
    // Set before any bytes are fed, since it decides how an ambiguous sequence such as CSI P is
    // read.
    decoder.setKittyKeys(kittyKeys);
    std::vector<Input> inputs;
    // The whole report arrives in one read at time zero.
    decoder.feed(c.bytes, 0, inputs);
    // Everything is decided at once: no key waits for the ESC delay.
    EXPECT_FALSE(decoder.deadline().has_value()) << c.name;
    EXPECT_EQ(Describe(inputs), Describe(c.inputs)) << c.name;
  }
}

// The kitty modifier field is one plus a bit mask (shift 1, alt 2, ctrl 4, caps lock 64, num lock
// 128): 3 is alt, 7 is ctrl+alt, 67 is 1+2+64 and 131 is 1+2+128. Every one of them gives the same
// key, so once alt is set the shift, ctrl and lock bits change nothing. Alt with punctuation or
// with a letter outside ASCII gives no input.
TEST(ReportedKeys, EscAndAltComeAtOnce) {
  ExpectCases({
      {"esc", "\x1b[27u", Keys({C(27)})},
      {"esc, then a letter", "\x1b[27ux", Keys({C(27), C('x')})},
      {"alt+c", "\x1b[99;3u", Keys({X(46)})},
      {"alt+shift+c", "\x1b[99;4u", Keys({X(46)})},
      {"ctrl+alt+c", "\x1b[99;7u", Keys({X(46)})},
      {"alt+c with caps lock", "\x1b[99;67u", Keys({X(46)})},
      {"alt+c with num lock", "\x1b[99;131u", Keys({X(46)})},
      {"alt+q", "\x1b[113;3u", Keys({X(16)})},
      {"alt+m", "\x1b[109;3u", Keys({X(50)})},
      {"alt+1", "\x1b[49;3u", Keys({X(120)})},
      {"alt+=", "\x1b[61;3u", Keys({X(131)})},
      {"alt+backspace", "\x1b[127;3u", Keys({X(14)})},
      {"alt+esc", "\x1b[27;3u", Keys({X(1)})},
      {"alt with punctuation is no PC key", "\x1b[44;3u", {}},
      {"alt+e acute is no PC key", "\x1b[233;3u", {}},
  });
}

// Modifier 5 is ctrl. Letters become their control codes (97 'a' gives 1, 106 'j' gives 10), and
// adding shift changes nothing. Ctrl with c, backslash or z gives a signal key rather than a
// character. A digit with no control form stays as it is, and a code outside ASCII passes through
// without its ctrl.
TEST(ReportedKeys, CtrlGivesTheControlCharactersAndTheSignalKeys) {
  ExpectCases({
      {"ctrl+a", "\x1b[97;5u", Keys({C(1)})},
      {"ctrl+shift+a", "\x1b[97;6u", Keys({C(1)})},
      {"ctrl+j", "\x1b[106;5u", Keys({C(10)})},
      {"ctrl+[", "\x1b[91;5u", Keys({C(27)})},
      {"ctrl+space", "\x1b[32;5u", Keys({X(3)})},
      {"ctrl+2", "\x1b[50;5u", Keys({X(3)})},
      {"ctrl+1 is left alone", "\x1b[49;5u", Keys({C('1')})},
      {"ctrl+? is DEL, read as backspace", "\x1b[63;5u", Keys({C(8)})},
      {"ctrl+c", "\x1b[99;5u", {SignalKey(3)}},
      {"ctrl+\\", "\x1b[92;5u", {SignalKey(28)}},
      {"ctrl+z", "\x1b[122;5u", {SignalKey(26)}},
      {"ctrl+e acute is e acute", "\x1b[233;5u", Keys({C(0x82)})},
  });
}

// Keypad keys arrive as codes in the protocol's private range (57399 to 57427) and read as the
// plain digits, signs and cursor keys. The centre key comes in three forms, and each form reads
// the same. Alt+enter gives nothing.
TEST(ReportedKeys, EnterTabBackspaceAndTheKeypad) {
  ExpectCases({
      {"keypad enter", "\x1b[57414u", Keys({C(13)})},
      {"shift+keypad enter", "\x1b[57414;2u", Keys({C(13)})},
      {"ctrl+enter", "\x1b[13;5u", Keys({C(13)})},
      {"alt+enter is no key the console delivers", "\x1b[13;3u", {}},
      {"shift+tab", "\x1b[9;2u", Keys({X(15)})},
      {"ctrl+tab", "\x1b[9;5u", Keys({C(9)})},
      {"ctrl+backspace", "\x1b[127;5u", Keys({C(8)})},
      {"keypad digits", "\x1b[57399u\x1b[57408u", Keys({C('0'), C('9')})},
      {"keypad signs", "\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u",
       Keys({C('.'), C('/'), C('*'), C('-'), C('+'), C('=')})},
      {"keypad arrows", "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u",
       Keys({X(75), X(77), X(72), X(80)})},
      {"keypad page up, page down, home, end", "\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u",
       Keys({X(73), X(81), X(71), X(79)})},
      {"keypad insert and delete", "\x1b[57425u\x1b[57426u", Keys({X(82), X(83)})},
      {"ctrl+keypad home", "\x1b[57423;5u", Keys({X(119)})},
      {"keypad centre", "\x1b[57427u\x1b[57427~\x1b[E", Keys({X(76), X(76), X(76)})},
  });
}

// F13 to F24 (57376 to 57387) fold onto shift+F1 to shift+F12, so F25 has nowhere to go and gives
// nothing. So do a lone modifier key, a media key and a caps lock of its own.
TEST(ReportedKeys, FunctionAndCursorKeysWithModifiers) {
  ExpectCases({
      {"F1 is CSI P", "\x1b[P", Keys({X(59)})},
      {"F2", "\x1b[Q", Keys({X(60)})},
      {"F3 as kitty sends it", "\x1b[13~", Keys({X(61)})},
      {"F4", "\x1b[S", Keys({X(62)})},
      {"shift+F1", "\x1b[1;2P", Keys({X(84)})},
      {"ctrl+F3", "\x1b[13;5~", Keys({X(96)})},
      {"alt+F4", "\x1b[1;3S", Keys({X(107)})},
      {"alt+F10", "\x1b[21;3~", Keys({X(113)})},
      {"shift+F12", "\x1b[24;2~", Keys({X(136)})},
      {"F13 is shift+F1", "\x1b[57376u", Keys({X(84)})},
      {"F24 is shift+F12", "\x1b[57387u", Keys({X(136)})},
      {"F25 is no PC key", "\x1b[57388u", {}},
      {"up", "\x1b[A", Keys({X(72)})},
      {"ctrl+left", "\x1b[1;5D", Keys({X(115)})},
      {"home and end", "\x1b[H\x1b[F", Keys({X(71), X(79)})},
      {"home and end, the other form", "\x1b[7~\x1b[8~", Keys({X(71), X(79)})},
      {"ctrl+home", "\x1b[1;5H", Keys({X(119)})},
      {"insert, delete", "\x1b[2~\x1b[3~", Keys({X(82), X(83)})},
      {"ctrl+page up, page down", "\x1b[5;5~\x1b[6~", Keys({X(132), X(81)})},
      {"a caps lock of its own is no key", "\x1b[57358u", {}},
      {"a modifier key alone is no key", "\x1b[57441;2u", {}},
      {"a media key is no key", "\x1b[57428u", {}},
  });
}

// Colons split a field: alternate keys follow the code, and an event type follows the modifiers (1
// press, 2 repeat, 3 release). A third field carries text, which wins over the code (65 gives
// 'A'). The CSI 27 form puts the modifiers before the code. A fourth field, or a code of 1114112
// (one past the last in Unicode), drops the whole report.
TEST(ReportedKeys, AlternateKeysEventsAndTextAreRead) {
  ExpectCases({
      {"alternate keys after the code", "\x1b[99:67:99;3u", Keys({X(46)})},
      {"a press", "\x1b[99;3:1u", Keys({X(46)})},
      {"a repeat", "\x1b[99;3:2u", Keys({X(46)})},
      {"a release is no key", "\x1b[99;3:3u", {}},
      {"text after the modifiers", "\x1b[97;2;65u", Keys({C('A')})},
      {"xterm's and tmux's CSI 27 form: ctrl+a", "\x1b[27;5;97~", Keys({C(1)})},
      {"the CSI 27 form: alt+c", "\x1b[27;3;99~", Keys({X(46)})},
      {"the CSI 27 form: ctrl+enter", "\x1b[27;5;13~", Keys({C(13)})},
      {"a report of too many fields is dropped", "\x1b[99;3;65;1u", {}},
      {"a code beyond Unicode is dropped", "\x1b[1114112;3u", {}},
  });
}

// The same bytes are delete with the protocol off and F1 with it on. The push and pop bytes are
// pinned too: push sets flag 1, and pop removes one level.
TEST(ReportedKeys, CsiPIsF1OnlyWithTheProtocolPushed) {
  ExpectCases({{"st's delete", "\x1b[P", Keys({X(83)})}}, /*kittyKeys=*/false);
  ExpectCases({{"kitty's F1", "\x1b[P", Keys({X(59)})}}, /*kittyKeys=*/true);
  EXPECT_EQ(kKittyKeysPush, "\x1b[>1u");
  EXPECT_EQ(kKittyKeysPop, "\x1b[<u");
}

}  // namespace
}  // namespace vox::test
