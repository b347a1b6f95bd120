#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/repeat_probe.hpp"

namespace vox {

// What a terminal told about itself in answer to the program's queries.
struct TerminalCapabilities {
  // Whether REP repeats one-byte glyphs and glyphs of several bytes, from the cursor
  // positions after RepeatProbe(); the renderer learns it with learnRepeat().
  RepeatAnswer repeat;
  // The kitty keyboard protocol's flags as the terminal reported them; nothing where it did
  // not answer, that is where it does not offer the protocol.
  std::optional<int> kittyKeyboardFlags;
  // The terminal knows mode 2026, synchronized output: DECRQM found it set or reset.
  bool synchronizedOutput = false;
  // The size of the terminal's text area in cells, as it answered the last question for it;
  // nothing where it did not answer.
  struct Size {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  std::optional<Size> windowSize;
};

// What one batch asks the terminal.
struct Queries {
  // RepeatProbe(): it writes on the glass, so it goes after the renderer's begin(), and the
  // first frame erases it. Asked once in a run.
  bool repeat = false;
  bool kittyKeyboard = false;       // CSI ? u
  bool synchronizedOutput = false;  // DECRQM: CSI ? 2026 $ p
  // The text area's size: the cursor moved to the bottom right corner and its position asked.
  // It moves the cursor; the next frame puts it where it belongs.
  bool windowSize = false;
};

// The fence that ends every batch: Primary Device Attributes, which every terminal answers.
inline constexpr std::string_view kQueryFence = "\x1b[c";

// The bytes of a batch of queries, the fence last.
std::string QueryBytes(const Queries& queries);

// The conversation with the terminal: what the program asks, and the answers told from the
// keys. Every byte read from the terminal goes through feed() first; the conversation takes
// the answers out and hands on the rest, decoded by its KeyDecoder, as keys and pastes.
//
// Every batch of queries ends with the fence. Until the fence's answer arrives, whatever has
// the shape of an answer (a cursor position report, a privately marked report) is an answer,
// however the reads cut it, and never a key; keys typed meanwhile come out as keys. The
// program waits for the answers only once, for as long as it likes (stopWaiting() ends the
// wait); answers that come later are still recognised and dropped, until the fence's answer
// says that no more are to come. Only then is CSI 1;2R xterm's Shift+F3 again, and not a
// cursor position.
//
// Pure: bytes and times in, inputs and capabilities out.
class TerminalConversation {
 public:
  explicit TerminalConversation(KeyDecoder decoder) : decoder_(std::move(decoder)) {}

  // The bytes to write for `queries`, the fence last. From now on the program waits for the
  // answers: a lone ESC waits for them too, since it may be an answer's first byte.
  std::string ask(const Queries& queries);
  // The program's bounded wait for the answers is over (or it never meant to wait): a lone ESC
  // is decided by its delay again. Answers still due are dropped when they come.
  void stopWaiting();
  // A fence is out: the answers are not all in.
  bool awaitingAnswers() const { return !batches_.empty(); }
  // The program still waits for them: a fence is out and stopWaiting() has not been called.
  bool waiting() const { return waiting_ && awaitingAnswers(); }

  // Every byte read from the terminal, in order, with the time it was read.
  void feed(std::string_view bytes, std::int64_t nowMs, std::vector<Input>& out);
  // As KeyDecoder's: what waiting has made clear, everything at the input's end, and when.
  void expire(std::int64_t nowMs, std::vector<Input>& out);
  void flush(std::vector<Input>& out);
  std::optional<std::int64_t> deadline() const { return decoder_.deadline(); }

  // The bytes that push (pop) the kitty keyboard protocol's flags, with the decoder told
  // which of CSI P's meanings holds meanwhile.
  std::string pushKittyKeys();
  std::string popKittyKeys();

  const TerminalCapabilities& capabilities() const { return capabilities_; }
  // How many answers have come so far: a wait can tell answers that are coming from keys.
  int answersTaken() const { return answersTaken_; }
  // For the decoder's other settings (setMetaAsAlt).
  KeyDecoder& decoder() { return decoder_; }

 private:
  // What one batch still expects besides its fence.
  struct Batch {
    int cursorReports = 0;    // the repeat probe's, first
    bool sizeReport = false;  // then the cursor's position in the bottom right corner
  };
  // Takes the answers out of what the decoder made of the bytes.
  void sort(std::vector<Input>& inputs, std::vector<Input>& out);
  void takeAnswer(std::string_view body);
  void tellDecoder();

  KeyDecoder decoder_;
  std::deque<Batch> batches_;
  bool waiting_ = false;
  int answersTaken_ = 0;
  TerminalCapabilities capabilities_;
};

}  // namespace vox
