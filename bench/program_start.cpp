#include "program_start.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/input_modes.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/terminfo.hpp"

namespace voxbench {
namespace {

// The questions the model answers beside the cursor's position, with xterm's answers: a VT420
// with its usual features, and synchronized output not recognised.
struct Question {
  std::string_view asked, answer;
};
constexpr Question kQuestions[] = {
    {"\x1b[?2026$p", "\x1b[?2026;0$y"},
    {vox::kQueryFence, "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
};
constexpr std::size_t kLongestQuestion = 9;

}  // namespace

AnsweringTerminal::AnsweringTerminal(vox::test::TerminalRules rules)
    : model_(vox::kScreenColumns, vox::kScreenRows, rules) {}

std::string AnsweringTerminal::feed(std::string_view bytes) {
  model_.feed(bytes);
  // The cursor reports come from the probe, which goes before the other questions.
  std::string answers = model_.takeAnswers();
  const std::string scan = tail_ + std::string(bytes);
  std::vector<std::pair<std::size_t, std::string_view>> found;
  for (const Question& question : kQuestions) {
    for (std::size_t at = scan.find(question.asked); at != std::string::npos;
         at = scan.find(question.asked, at + 1)) {
      // Asked in these bytes, not wholly in the tail kept from the last ones.
      if (at + question.asked.size() > tail_.size()) found.emplace_back(at, question.answer);
    }
  }
  std::sort(found.begin(), found.end());
  for (const auto& [at, answer] : found) answers += answer;
  tail_ = scan.substr(scan.size() - std::min(scan.size(), kLongestQuestion - 1));
  return answers;
}

void Learn(vox::Renderer& renderer, const vox::TerminalCapabilities& told) {
  if (told.synchronizedOutput) renderer.learnSynchronizedOutput(true);
  if (told.repeat.complete()) renderer.learnRepeat(told.repeat);
}

ProgramStart StartOn(const char* term, const vox::test::TerminalRules& rules, Answering answering) {
  ProgramStart start{
      .bytes = {},
      .renderer = vox::RendererFor(term, vox::ReadTerminfo(term, vox::TerminfoFolders()), "UTF-8",
                                   vox::Palette::kTerminals),
      .late = {}};
  // The questions as the program asks them on a UTF-8 glass.
  vox::TerminalConversation conversation(vox::KeyDecoder(vox::ProfileForTerm(term), 0, false));
  const std::string questions =
      start.renderer.begin() + conversation.ask({.repeat = start.renderer.features().repeatListed,
                                                 .kittyKeyboard = true,
                                                 .synchronizedOutput = true});
  start.bytes =
      questions + std::string(vox::kMetaSendsEscapeOn) + std::string(vox::kBracketedPasteOn);
  if (answering == Answering::kNever) return start;
  AnsweringTerminal terminal(rules);
  std::vector<vox::Input> keys;
  conversation.feed(terminal.feed(questions), 0, keys);
  if (answering == Answering::kInTime) {
    Learn(start.renderer, conversation.capabilities());
  } else {
    start.late = conversation.capabilities();
  }
  return start;
}

}  // namespace voxbench
