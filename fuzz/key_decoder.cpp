// Bytes from a terminal, as each family of TERM reads them, and as keys read from a file;
// then the same bytes through the conversation with the terminal, with the start-up queries
// out. Whatever arrives: the same inputs however the bytes are split into reads that come at
// the same moment; never more keys than bytes; each key a character or a scan code, never
// both; a paste never longer than its bytes and never holding a control code; no answer ever
// leaving the conversation; after the end of the input nothing is left to wait for. Reads
// spread over time (a lone ESC decided by its delay) must hold the same bounds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/terminal_conversation.hpp"
#include "fuzz_support.hpp"

namespace vox::fuzz {
namespace {

constexpr int kEscDelayMs = 25;

// The sizes of the reads the bytes arrive in, from a seed: 1 to 8 bytes each.
struct Reads {
  std::uint32_t state;
  std::size_t next() {
    state = state * 1103515245u + 12345u;
    return 1 + (state >> 16) % 8;
  }
};

// What the first byte sets.
struct Setting {
  KeyProfile profile;
  bool altPrefix;  // off: keys read from a file
  bool metaAsAlt;
  bool kittyKeys;
  AnswerWait answerWait;  // for the decoder alone
  bool stopWaiting;       // for the conversation: the program's wait for answers ran out
};

Setting SettingOf(std::uint8_t b) {
  static constexpr AnswerWait kWaits[] = {AnswerWait::kNone, AnswerWait::kLate, AnswerWait::kNow,
                                          AnswerWait::kNone};
  return {(b & 1) != 0 ? KeyProfile::kRxvt : KeyProfile::kXterm,
          (b & 2) != 0,
          (b & 4) != 0,
          (b & 8) != 0,
          kWaits[(b >> 4) & 3],
          (b & 64) != 0};
}

KeyDecoder DecoderOf(const Setting& setting) {
  KeyDecoder decoder(setting.profile, kEscDelayMs, setting.altPrefix);
  decoder.setMetaAsAlt(setting.metaAsAlt);
  decoder.setKittyKeys(setting.kittyKeys);
  return decoder;
}

void CheckInputs(const std::vector<Input>& inputs, std::size_t bytes, bool answersOut,
                 const std::string& how) {
  std::size_t used = 0;
  for (const Input& input : inputs) {
    Check(input.key.ch == 0 || input.key.scan == 0, how + ": a key with a character and a scan");
    switch (input.kind) {
      case Input::Kind::kPaste:
        Check(!input.text.empty(), how + ": an empty paste");
        for (const char c : input.text) {
          const auto code = static_cast<unsigned char>(c);
          Check(code >= 0x20 && code != 0x7F, how + ": a control code in a paste");
        }
        used += input.text.size();
        break;
      case Input::Kind::kAnswer:
        Check(answersOut, how + ": an answer left the conversation");
        used += input.text.size();
        break;
      default:
        ++used;
        break;
    }
  }
  Check(used <= bytes, how + ": more keys than bytes");
}

// The bytes in reads from the seed, all at one moment, then the input's end.
template <class Reader>
std::vector<Input> InReads(Reader& reader, std::string_view bytes, std::uint8_t seed) {
  std::vector<Input> inputs;
  Reads reads{seed};
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(reads.next(), bytes.size() - at);
    reader.feed(bytes.substr(at, n), 0, inputs);
    at += n;
  }
  reader.flush(inputs);
  return inputs;
}

// The same reads, each a little later than the last, with waiting decided in between.
template <class Reader>
std::vector<Input> OverTime(Reader& reader, std::string_view bytes, std::uint8_t seed) {
  std::vector<Input> inputs;
  std::int64_t now = 0;
  Reads reads{seed};
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(reads.next(), bytes.size() - at);
    reader.feed(bytes.substr(at, n), now, inputs);
    at += n;
    now += static_cast<std::int64_t>(reads.next() * 7);  // 7 to 56 ms
    if (const auto deadline = reader.deadline()) {
      Check(*deadline >= 0, "a deadline before the input began");
      reader.expire(now, inputs);
    }
  }
  reader.flush(inputs);
  return inputs;
}

void FuzzDecoder(const Setting& setting, std::string_view bytes, std::uint8_t seed) {
  KeyDecoder whole = DecoderOf(setting);
  whole.setAnswerWait(setting.answerWait);
  std::vector<Input> once;
  whole.feed(bytes, 0, once);
  whole.flush(once);
  CheckInputs(once, bytes.size(), true, "in one read");
  Check(!whole.deadline().has_value(), "a deadline after the end of the input");

  KeyDecoder pieces = DecoderOf(setting);
  pieces.setAnswerWait(setting.answerWait);
  Check(InReads(pieces, bytes, seed) == once, "split into reads, the same bytes give other inputs");

  // The keys alone, as the readers that ask nothing take them.
  KeyDecoder keysOnly = DecoderOf(setting);
  keysOnly.setAnswerWait(setting.answerWait);
  std::vector<Key> keys;
  keysOnly.feed(bytes, 0, keys);
  keysOnly.flush(keys);
  Check(keys.size() <= bytes.size(), "keys alone: more keys than bytes");

  KeyDecoder timed = DecoderOf(setting);
  timed.setAnswerWait(setting.answerWait);
  CheckInputs(OverTime(timed, bytes, seed), bytes.size(), true, "over time");
  Check(!timed.deadline().has_value(), "a deadline after the end of the timed input");
}

void FuzzConversation(const Setting& setting, std::string_view bytes, std::uint8_t seed) {
  constexpr Queries kStartup{.repeat = true, .kittyKeyboard = true, .synchronizedOutput = true};
  const auto start = [&] {
    TerminalConversation conversation(DecoderOf(setting));
    conversation.ask(kStartup);
    if (setting.stopWaiting) conversation.stopWaiting();
    return conversation;
  };
  TerminalConversation whole = start();
  std::vector<Input> once;
  whole.feed(bytes, 0, once);
  whole.flush(once);
  CheckInputs(once, bytes.size(), false, "conversation, in one read");
  Check(!whole.deadline().has_value(), "conversation: a deadline after the end of the input");

  TerminalConversation pieces = start();
  Check(InReads(pieces, bytes, seed) == once,
        "conversation: split into reads, the same bytes give other inputs");
  Check(pieces.awaitingAnswers() == whole.awaitingAnswers(),
        "conversation: split into reads, the fence came or not");

  TerminalConversation timed = start();
  CheckInputs(OverTime(timed, bytes, seed), bytes.size(), false, "conversation, over time");
  Check(!timed.deadline().has_value(), "conversation: a deadline after the end of the input");
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox::fuzz;
  if (size < 2) return 0;
  const Setting setting = SettingOf(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  FuzzDecoder(setting, bytes, data[1]);
  FuzzConversation(setting, bytes, data[1]);
  return 0;
}
