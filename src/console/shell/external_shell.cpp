#include "console/shell/external_shell.hpp"

#include <chrono>
#include <string>

#include "console/dos/host_name.hpp"
#include "console/shell/interpreter_output.hpp"

namespace vox {
namespace {

// How long one look at the interpreter's output waits when it prints nothing, before the loan
// looks whether it has ended.
constexpr std::chrono::milliseconds kChildPoll{50};

// Prints host text (UTF-8) at the cursor as code page 437.
void PrintHostText(Console& con, std::string_view text, bool endLine = false) {
  if (!text.empty() || endLine) con.PrintText(DosTextOfHostText(text), endLine);
}

void PrintLines(Console& con, InterpreterOutput& output) {
  while (const std::optional<std::string> line = output.takeLine()) {
    PrintHostText(con, *line, true);
  }
}

}  // namespace

void ExternalShell::run(Console& con, std::string_view line, const Site& site) {
  con.Present();
  const DosPath current = drives_.currentPath();
  const DosResult<UniqueFd> folder = drives_.folder(current.drive).openFolder(current.components);
  if (!folder) Raise(err::kIllegalFunctionCall, site);  // its folder is gone from the host

  Started<TerminalLoan> started =
      terminal_.lend({program_, {"/C", HostTextOfDosText(line)}, folder.value.get()});
  if (!started) Raise(started.error(), site);
  TerminalLoan& loan = started.value();

  InterpreterOutput output;
  for (;;) {
    std::string bytes;
    const TerminalLoan::Output found = loan.readOutput(bytes, kChildPoll);
    if (found == TerminalLoan::Output::kEnded) break;
    if (found == TerminalLoan::Output::kSome) {
      output.append(bytes);
      PrintLines(con, output);
    } else if (found == TerminalLoan::Output::kNone) {
      PrintHostText(con, output.takeWaiting());  // nothing more for now: show what waits
    }
    if (found != TerminalLoan::Output::kClosed) con.Present();
  }
  PrintLines(con, output);
  PrintHostText(con, output.takeRest());
  loan.giveBack();
}

}  // namespace vox
