#include "console/shell/external_shell.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace vox {
namespace {

// Prints what the interpreter wrote: each line ended at its line feed (a carriage return
// before it is dropped, so that CR LF makes one line end, as on the console of old).
void PrintOutput(Console& con, std::string& pending, bool final) {
  std::size_t start = 0;
  for (std::size_t lf; (lf = pending.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string line = pending.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    con.PrintText(line, true);
  }
  pending.erase(0, start);
  if (final && !pending.empty()) {
    con.PrintText(pending);
    pending.clear();
  }
}

}  // namespace

void ExternalShell::run(Console& con, std::string_view line, const Site& site) {
  con.Present();
  int output[2];
  if (pipe(output) != 0)
    Raise(errno == ENOMEM ? err::kOutOfMemory : err::kIllegalFunctionCall, site);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);

  std::string program = program_;
  std::string slashC = "/C";
  std::string command(line);
  char* argv[] = {program.data(), slashC.data(), command.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (failed != 0) {
    close(output[0]);
    Raise(failed == ENOMEM || failed == EAGAIN ? err::kOutOfMemory : err::kIllegalFunctionCall,
          site);
  }

  std::string pending;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    PrintOutput(con, pending, false);
  }
  PrintOutput(con, pending, true);
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace vox
