#pragma once

// How VOXPREP starts on a terminal of one family, as the benchmark models it: what it writes
// before the first frame, and its renderer once it knows what the terminal's answers told it.
// The questions and their reading are the program's own (TerminalConversation); only the
// terminal is a model.
#include <string>
#include <string_view>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/terminal_conversation.hpp"

namespace voxbench {

// When the terminal's answers come.
enum class Answering {
  kInTime,  // within the program's wait, before the first frame
  kLate,    // after the first frame: a link slower than the wait
  kNever,   // not at all
};

// A model terminal that answers as xterm does: the cursor's position (the model's own), the
// fence (Primary Device Attributes) and DECRQM (mode not recognised). Fed every byte the
// program writes, in reads cut anywhere.
class AnsweringTerminal {
 public:
  explicit AnsweringTerminal(vox::test::TerminalRules rules);
  // What the terminal sends back for `bytes`.
  std::string feed(std::string_view bytes);

 private:
  vox::test::AnsiModel model_;
  std::string tail_;  // the end of the last bytes, which may begin a question
};

struct ProgramStart {
  std::string bytes;  // the renderer's start, the questions and the input modes
  vox::Renderer renderer;
  // What the answers told, for Answering::kLate: learnt after the first frame.
  vox::TerminalCapabilities late;
};

ProgramStart StartOn(const char* term, const vox::test::TerminalRules& rules, Answering answering);

// What the renderer learns from the answers, as the program applies them.
void Learn(vox::Renderer& renderer, const vox::TerminalCapabilities& told);

}  // namespace voxbench
