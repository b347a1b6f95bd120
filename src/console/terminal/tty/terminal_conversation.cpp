#include "console/terminal/tty/terminal_conversation.hpp"

#include <charconv>

#include "console/terminal/tty/input_modes.hpp"

namespace vox {
namespace {

// The number at the start of `text`, or nothing.
std::optional<int> LeadingNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

constexpr std::string_view kSynchronizedOutputReport = "?2026;";

}  // namespace

std::string QueryBytes(const Queries& queries) {
  std::string bytes;
  if (queries.repeat) bytes += RepeatProbe();
  if (queries.kittyKeyboard) bytes += "\x1b[?u";
  if (queries.synchronizedOutput) bytes += "\x1b[?2026$p";
  // The cursor sent as far as it goes, and its position asked: the bottom right corner is the
  // size. Every terminal answers this the same way, which is not so for the window
  // operations.
  if (queries.windowSize) bytes += "\x1b[999;999H\x1b[6n";
  bytes += kQueryFence;
  return bytes;
}

std::string TerminalConversation::ask(const Queries& queries) {
  // RepeatProbe() asks for the cursor's position twice.
  batches_.push_back(Batch{queries.repeat ? 2 : 0, queries.windowSize});
  // The size asked for now, not one that an earlier answer gave.
  if (queries.windowSize) capabilities_.windowSize.reset();
  waiting_ = true;
  tellDecoder();
  return QueryBytes(queries);
}

void TerminalConversation::stopWaiting() {
  waiting_ = false;
  tellDecoder();
}

void TerminalConversation::feed(std::string_view bytes, std::int64_t nowMs,
                                std::vector<Input>& out) {
  std::vector<Input> inputs;
  decoder_.feed(bytes, nowMs, inputs);
  sort(inputs, out);
}

void TerminalConversation::expire(std::int64_t nowMs, std::vector<Input>& out) {
  std::vector<Input> inputs;
  decoder_.expire(nowMs, inputs);
  sort(inputs, out);
}

void TerminalConversation::flush(std::vector<Input>& out) {
  std::vector<Input> inputs;
  decoder_.flush(inputs);
  sort(inputs, out);
}

std::string TerminalConversation::pushKittyKeys() {
  decoder_.setKittyKeys(true);
  return std::string(kKittyKeysPush);
}

std::string TerminalConversation::popKittyKeys() {
  decoder_.setKittyKeys(false);
  return std::string(kKittyKeysPop);
}

void TerminalConversation::sort(std::vector<Input>& inputs, std::vector<Input>& out) {
  for (Input& input : inputs) {
    if (input.kind != Input::Kind::kAnswer) {
      out.push_back(std::move(input));
    } else if (awaitingAnswers()) {
      takeAnswer(input.text);
    } else if (input.answerIsKey) {
      out.push_back(Input::OfKey(input.key));  // nothing asked: the key these bytes also are
    }
  }
  tellDecoder();
}

void TerminalConversation::takeAnswer(std::string_view body) {
  ++answersTaken_;
  const char final = body.back();
  if (final == 'R' && body.front() != '?') {
    // A cursor position, row ; column: the next of the repeat probe's answers, if it has any
    // still to come.
    Batch& batch = batches_.front();
    const std::optional<int> row = LeadingNumber(body);
    const std::optional<int> column = LeadingNumber(body.substr(body.find(';') + 1));
    if (batch.cursorReports > 0 && column) {
      --batch.cursorReports;
      capabilities_.repeat.record(*column);
    } else if (batch.sizeReport && row && column) {
      batch.sizeReport = false;
      capabilities_.windowSize = TerminalCapabilities::Size{*row, *column};
    }
  } else if (body.front() == '?' && final == 'u') {
    capabilities_.kittyKeyboardFlags = LeadingNumber(body.substr(1)).value_or(0);
  } else if (body.substr(0, kSynchronizedOutputReport.size()) == kSynchronizedOutputReport &&
             body.substr(body.size() - 2) == "$y") {
    // 1 set, 2 reset, 3 set for good: the terminal knows the mode; 0 unknown, 4 never set.
    const std::optional<int> state = LeadingNumber(body.substr(kSynchronizedOutputReport.size()));
    capabilities_.synchronizedOutput = state && *state >= 1 && *state <= 3;
  } else if (body.front() == '?' && final == 'c') {
    batches_.pop_front();  // the fence: this batch's answers are all in
  }
  // Anything else shaped as an answer is dropped.
}

void TerminalConversation::tellDecoder() {
  decoder_.setAnswerWait(!awaitingAnswers() ? AnswerWait::kNone
                         : waiting_         ? AnswerWait::kNow
                                            : AnswerWait::kLate);
}

}  // namespace vox
