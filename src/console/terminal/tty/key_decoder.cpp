#include "console/terminal/tty/key_decoder.hpp"

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/bracketed_paste.hpp"
#include "console/terminal/tty/reported_keys.hpp"
#include "console/terminal/tty/sequence_keys.hpp"
#include "console/terminal/tty/typed_character.hpp"

namespace vox {
namespace {

constexpr char kEscChar = '\x1b';
// Longer than any key sequence and any answer the program asks for (xterm's device
// attributes take some 50 bytes); a run of parameter bytes beyond it is garbage.
constexpr std::size_t kLongestSequence = 128;

bool IsParameterByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediateByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b <= 0x2F;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFinalByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x40 && b <= 0x7E;
}

// How far a sequence's body (after "ESC [" or "ESC O") reaches: complete with its final byte,
// not complete yet, or broken by a byte that cannot stand in it (the body before that byte is
// dropped and decoding goes on at it).
struct Extent {
  enum Kind { kComplete, kIncomplete, kBroken } kind;
  std::size_t length;
  bool runsOn = false;  // broken garbage whose parameters may go on in the next read
};

Extent CsiExtent(std::string_view s, std::size_t at) {
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (at < s.size() && s[at] == '[') {
    return at + 1 < s.size() ? Extent{Extent::kComplete, 2} : Extent{Extent::kIncomplete, 0};
  }
  for (std::size_t i = at; i < s.size(); ++i) {
    const char b = s[i];
    // rxvt ends shifted keys with '$', which is an intermediate byte elsewhere: in a mode's
    // report (CSI ? 2026 ; 2 $ y), for one.
    if ((b == '$' && i > at && IsDigit(s[at])) || IsFinalByte(b)) {
      return {Extent::kComplete, i - at + 1};
    }
    if (!IsParameterByte(b) && !IsIntermediateByte(b)) return {Extent::kBroken, i - at};
    if (i - at >= kLongestSequence) {
      // Garbage: swallow the rest of its parameters and its final byte too.
      std::size_t j = i;
      while (j < s.size() && (IsParameterByte(s[j]) || IsIntermediateByte(s[j]))) ++j;
      if (j == s.size()) return {Extent::kBroken, j - at, true};
      if (IsFinalByte(s[j])) ++j;
      return {Extent::kBroken, j - at};
    }
  }
  return {Extent::kIncomplete, 0};
}

// SS3 bodies: optional modifier digits, then one final byte.
Extent Ss3Extent(std::string_view s, std::size_t at) {
  for (std::size_t i = at; i < s.size(); ++i) {
    const char b = s[i];
    if ((b >= '0' && b <= '9') || b == ';') {
      if (i - at >= kLongestSequence) return {Extent::kBroken, i - at};
      continue;
    }
    return IsFinalByte(b) ? Extent{Extent::kComplete, i - at + 1} : Extent{Extent::kBroken, i - at};
  }
  return {Extent::kIncomplete, 0};
}

void Emit(std::optional<Key> key, std::vector<Input>& out) {
  if (key) out.push_back(Input::OfKey(*key));
}

// Keys alone, for the readers that take nothing else.
void AppendKeys(const std::vector<Input>& inputs, std::vector<Key>& out) {
  for (const Input& input : inputs) {
    switch (input.kind) {
      case Input::Kind::kKey:
      case Input::Kind::kSignalKey:
        out.push_back(input.key);
        break;
      case Input::Kind::kPaste:
        for (const char c : input.text) out.push_back(Key::Char(static_cast<std::uint8_t>(c)));
        break;
      case Input::Kind::kAnswer:
        if (input.answerIsKey) out.push_back(input.key);
        break;
    }
  }
}

}  // namespace

KeyProfile ProfileForTerm(std::string_view term) {
  for (std::string_view family : {"rxvt", "urxvt", "putty", "eterm", "Eterm"}) {
    if (term.substr(0, family.size()) == family) return KeyProfile::kRxvt;
  }
  return KeyProfile::kXterm;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Input>& out) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  drain(false, out);
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Input>& out) {
  if (const std::optional<std::int64_t> due = deadline(); due && nowMs >= *due) drain(true, out);
}

void KeyDecoder::flush(std::vector<Input>& out) { drain(true, out); }

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pending_.empty() || inPaste_ || waitsWithoutLimit()) return std::nullopt;
  return lastByteMs_ + escDelayMs_;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<Key>& out) {
  std::vector<Input> inputs;
  feed(bytes, nowMs, inputs);
  AppendKeys(inputs, out);
}

void KeyDecoder::expire(std::int64_t nowMs, std::vector<Key>& out) {
  std::vector<Input> inputs;
  expire(nowMs, inputs);
  AppendKeys(inputs, out);
}

void KeyDecoder::flush(std::vector<Key>& out) {
  std::vector<Input> inputs;
  flush(inputs);
  AppendKeys(inputs, out);
}

bool KeyDecoder::waitsWithoutLimit() const {
  if (answerWait_ == AnswerWait::kNone) return false;
  const std::string_view s = pending_;
  if (s == "\x1b" || s == "\x1b\x1b") return answerWait_ == AnswerWait::kNow;
  // ESC [ and parameters (with the ESC typed before, perhaps): the first part of an answer,
  // or of a key that a read cut.
  std::size_t body = 0;
  if (s.substr(0, 2) == "\x1b[") {
    body = 2;
  } else if (s.substr(0, 3) == "\x1b\x1b[") {
    body = 3;
  } else {
    return false;
  }
  for (std::size_t i = body; i < s.size(); ++i) {
    if (!IsParameterByte(s[i]) && !IsIntermediateByte(s[i])) return false;
  }
  return true;
}

void KeyDecoder::drain(bool final, std::vector<Input>& out) {
  if (final) skippingGarbage_ = false;  // what comes after a pause is new
  while (!pending_.empty() || (final && inPaste_)) {
    const Parse parse = inPaste_ ? parsePaste(final, out) : parseOne(final, out);
    if (parse == Parse::kIncomplete) return;
  }
}

KeyDecoder::Parse KeyDecoder::parsePaste(bool final, std::vector<Input>& out) {
  const BracketedPaste::Taken taken = paste_.take(pending_, final);
  pending_.erase(0, taken.used);
  if (!taken.ended) return pending_.empty() ? Parse::kDone : Parse::kIncomplete;
  inPaste_ = false;
  std::string text = paste_.finish(inputCharset_);
  if (!text.empty()) out.push_back(Input{Input::Kind::kPaste, false, Key{}, std::move(text)});
  return Parse::kDone;
}

std::size_t KeyDecoder::parseSequence(std::size_t at, bool alt, bool final,
                                      std::vector<Input>& out) {
  const std::string_view s = pending_;
  const bool csi = s[at + 1] == '[';
  const std::size_t body = at + 2;
  const Extent extent = csi ? CsiExtent(s, body) : Ss3Extent(s, body);
  switch (extent.kind) {
    case Extent::kComplete: {
      const std::string_view text = s.substr(body, extent.length);
      if (!csi) {
        const std::optional<Key> key = Ss3Key(text);
        Emit(alt ? WithAlt(key) : key, out);
      } else if (IsAnswerShaped(text) || text == kPasteStart) {
        // Never Alt with a key: the ESC before it was typed on its own.
        if (alt) out.push_back(Input::OfKey(Key::Char(kEsc)));
        if (text == kPasteStart) {
          inPaste_ = true;
        } else {
          Input answer{Input::Kind::kAnswer, false, Key{}, std::string(text)};
          if (const std::optional<Key> key = CsiKey(text, profile_, kittyKeys_)) {
            answer.answerIsKey = true;
            answer.key = *key;
          }
          out.push_back(std::move(answer));
        }
      } else if (std::optional<Input> reported = ReportedKey(text)) {
        if (alt) out.push_back(Input::OfKey(Key::Char(kEsc)));
        out.push_back(std::move(*reported));
      } else {
        const std::optional<Key> key = CsiKey(text, profile_, kittyKeys_);
        Emit(alt ? WithAlt(key) : key, out);
      }
      return body + extent.length;
    }
    case Extent::kBroken:
      // The rest of such garbage may come in the next read: it is skipped there too, so that
      // the keys do not depend on where the reads were cut.
      if (extent.runsOn && !final) skippingGarbage_ = true;
      return body + extent.length;
    case Extent::kIncomplete:
      break;
  }
  if (!final) return 0;
  // Nothing more came. "ESC O" alone was Alt+O; anything else cut short is dropped whole.
  if (!csi && !alt && s.size() == body)
    out.push_back(Input::OfKey(Key::Extended(AltScanCode('O'))));
  return s.size();
}

KeyDecoder::Parse KeyDecoder::parseOne(bool final, std::vector<Input>& out) {
  if (skippingGarbage_) {
    std::size_t n = 0;
    while (n < pending_.size() &&
           (IsParameterByte(pending_[n]) || IsIntermediateByte(pending_[n]))) {
      ++n;
    }
    if (n < pending_.size()) {
      skippingGarbage_ = false;
      if (IsFinalByte(pending_[n])) ++n;
    }
    pending_.erase(0, n);
    return Parse::kDone;
  }
  const std::string_view s = pending_;
  const auto first = static_cast<unsigned char>(s[0]);
  std::size_t used = 1;

  if (first == kEscChar) {
    const bool introducesSequence = s.size() > 1 && (s[1] == '[' || s[1] == 'O');
    const bool altSequence = s.size() > 2 && s[1] == kEscChar && (s[2] == '[' || s[2] == 'O');
    if (s.size() == 1 || (s.size() == 2 && s[1] == kEscChar)) {
      // A lone ESC, or ESC ESC that may yet become Alt with a sequence.
      if (!final) return Parse::kIncomplete;
      out.push_back(Input::OfKey(Key::Char(kEsc)));
    } else if (introducesSequence || altSequence) {
      used = parseSequence(altSequence ? 1 : 0, altSequence, final, out);
      if (used == 0) return Parse::kIncomplete;
    } else if (s[1] == kEscChar || !altPrefix_) {
      out.push_back(Input::OfKey(Key::Char(kEsc)));  // the first ESC stands alone
    } else {
      // ESC and one more character: Alt with that key. Alt with a character beyond ASCII is
      // no PC key; ESC before bytes that are no character is dropped with them.
      const auto c = static_cast<unsigned char>(s[1]);
      if (c < 0x80) {
        used = 2;
        Emit(AltKey(static_cast<char>(c)), out);
      } else {
        char32_t cp = 0;
        std::size_t length = 0;
        switch (ReadTyped(inputCharset_, s.substr(1), cp, length)) {
          case TypedRead::kCharacter:
            used = 1 + length;
            break;
          case TypedRead::kPrefix:
            if (!final) return Parse::kIncomplete;
            used = 1;
            break;
          case TypedRead::kInvalid:
            used = 1;
            break;
        }
      }
    }
  } else if (first == 0x7F) {
    out.push_back(Input::OfKey(Key::Char(kBackspace)));
  } else if (first == 0) {
    out.push_back(Input::OfKey(Key::Extended(scan::kCtrl2)));  // Ctrl+2 (and Ctrl+Space, Ctrl+@)
  } else if (first < 0x80) {
    out.push_back(Input::OfKey(Key::Char(first)));
  } else {
    // Bytes that are no character are dropped one at a time, so that what follows a broken
    // sequence is read as it would be without it.
    char32_t cp = 0;
    switch (ReadTyped(inputCharset_, s, cp, used)) {
      case TypedRead::kCharacter:
        if (metaAsAlt_ && cp >= 0x80 && cp <= 0xFF) {
          // The 8-bit meta form: the key's character with bit 7 set.
          if (const std::optional<Key> key = AltKey(static_cast<char>(cp - 0x80))) {
            out.push_back(Input::OfKey(*key));
            break;
          }
        }
        if (auto code = UnicodeToCp437(cp)) out.push_back(Input::OfKey(Key::Char(*code)));
        break;
      case TypedRead::kPrefix:
        if (!final) return Parse::kIncomplete;
        used = 1;
        break;
      case TypedRead::kInvalid:
        used = 1;
        break;
    }
  }
  pending_.erase(0, used);
  return Parse::kDone;
}

}  // namespace vox
