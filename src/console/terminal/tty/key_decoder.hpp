#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/keys.hpp"
#include "console/terminal/tty/bracketed_paste.hpp"
#include "console/terminal/tty/output_charset.hpp"

namespace vox {

// Where terminals disagree on a sequence: CSI 23~ and 24~ are F11 and F12 on xterm, tmux,
// screen and the Linux console, but Shift+F1 and Shift+F2 on rxvt and PuTTY, which send the
// shifted F3-F10 as CSI 25~-34~ where the others send shifted F1-F8.
enum class KeyProfile { kXterm, kRxvt };

KeyProfile ProfileForTerm(std::string_view term);

// One thing that the terminal's bytes amount to.
struct Input {
  enum class Kind : std::uint8_t {
    kKey,  // a key: `key`
    // A bracketed paste: `text` holds its characters in code page 437, without line ends or
    // control characters, so that a paste never accepts a field or acts as a key.
    kPaste,
    // A key that the terminal reports instead of raising its signal, as it does with the
    // kitty keyboard protocol: `key.ch` is its control character, 3 (Ctrl+C), 28 (Ctrl+\)
    // or 26 (Ctrl+Z).
    kSignalKey,
    // A sequence shaped as the terminal's answer to a query (a cursor position, the device
    // attributes, a mode's state...): `text` is what follows ESC [. A cursor position can
    // also be a key (xterm's Shift+F3 is CSI 1;2R): then `answerIsKey` is set and `key` is
    // that key, which it is when no query is out.
    kAnswer,
  };
  Kind kind = Kind::kKey;
  bool answerIsKey = false;
  Key key{};
  std::string text;

  static Input OfKey(Key key) { return Input{Kind::kKey, false, key, {}}; }
  friend bool operator==(const Input&, const Input&) = default;
};

// Whether answers to the program's queries are due, which decides how long the start of a
// sequence waits for its rest: an answer may arrive in pieces over any length of time.
enum class AnswerWait : std::uint8_t {
  kNone,  // nothing asked: a sequence cut short waits as long as a lone ESC does
  // Answers are due but the program no longer waits for them: a cut-short CSI sequence
  // waits for its rest, however long, since it may be an answer's first part.
  kLate,
  // The program is waiting for answers: a lone ESC waits too, since it may be an answer's
  // first byte.
  kNow,
};

// Turns the bytes a terminal sends into PC keys: ordinary characters as code page 437 codes,
// everything else as scan codes; besides keys, pastes and answer-shaped sequences. Pure:
// bytes and the time in milliseconds go in, inputs come out. A lone ESC is told from the start
// of a sequence by waiting `escDelayMs` for more.
class KeyDecoder {
 public:
  // Without `altPrefix`, ESC and a character are two keys, not Alt with the character: for
  // keys read from a file, where nothing tells a typed pause.
  KeyDecoder(KeyProfile profile, int escDelayMs, bool altPrefix = true)
      : profile_(profile), escDelayMs_(escDelayMs), altPrefix_(altPrefix) {}

  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Input>& out);
  // Decides what waiting has made clear: a lone ESC, an Alt key, a broken sequence dropped.
  void expire(std::int64_t nowMs, std::vector<Input>& out);
  // No more bytes will come: decide everything now.
  void flush(std::vector<Input>& out);
  // When expire() has something to decide.
  std::optional<std::int64_t> deadline() const;

  // Keys alone, for readers that ask the terminal nothing: a paste as its characters typed,
  // a signal key as its control character, an answer as the key its bytes also are.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& out);
  void expire(std::int64_t nowMs, std::vector<Key>& out);
  void flush(std::vector<Key>& out);

  // A stock xterm or mlterm sends Alt with a key as the key's character with bit 7 set (Alt+c
  // as U+00E3). While no field is open such a character is read as Alt with the key; in a
  // field it stays the character it is (U+00E3 is not in code page 437, so it is no key
  // there, while U+00E9 is the field's e acute).
  void setMetaAsAlt(bool on) { metaAsAlt_ = on; }
  // The character set typed keys and pasted text come in: the locale's. UTF-8 by default; a
  // single-byte set (Latin-1, Latin-9) sends each character beyond ASCII as one byte.
  void setInputCharset(Charset charset) { inputCharset_ = charset; }
  // While the kitty keyboard protocol is pushed, CSI P is F1; otherwise it is st's Delete.
  void setKittyKeys(bool on) { kittyKeys_ = on; }
  void setAnswerWait(AnswerWait wait) { answerWait_ = wait; }

 private:
  enum class Parse { kDone, kIncomplete };
  Parse parseOne(bool final, std::vector<Input>& out);
  // A sequence introduced by ESC [ or ESC O at `at`; the bytes it used, 0 when incomplete.
  std::size_t parseSequence(std::size_t at, bool alt, bool final, std::vector<Input>& out);
  // Inside a bracketed paste: takes what belongs to it.
  Parse parsePaste(bool final, std::vector<Input>& out);
  void drain(bool final, std::vector<Input>& out);
  // What is pending waits for more bytes without a limit in time.
  bool waitsWithoutLimit() const;

  KeyProfile profile_;
  int escDelayMs_;
  bool altPrefix_;
  bool metaAsAlt_ = false;
  Charset inputCharset_ = Charset::kUtf8;
  bool kittyKeys_ = false;
  AnswerWait answerWait_ = AnswerWait::kNone;
  std::string pending_;
  std::int64_t lastByteMs_ = 0;
  bool skippingGarbage_ = false;  // inside an overlong sequence that a read cut short
  bool inPaste_ = false;
  BracketedPaste paste_;
};

}  // namespace vox
