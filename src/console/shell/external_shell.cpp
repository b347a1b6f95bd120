#include "console/shell/external_shell.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/dos/host_name.hpp"

extern char** environ;

namespace vox {
namespace {

// How often the wait for the interpreter looks at its state when it prints nothing.
constexpr std::chrono::milliseconds kChildPoll{50};
// How long an interpreter is given to end after a signal that ends the program was passed on.
constexpr std::chrono::milliseconds kGrace{500};

// How many bytes at the end of `text` begin a UTF-8 character whose other bytes are still to
// come.
std::size_t UnfinishedCharacter(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// What of the interpreter's output is printed: the lines it has ended; also a line not yet
// ended (a question waiting for its answer), but for a character not yet whole; or all of it.
enum class Printed { kLines, kWaiting, kAll };

// Prints what the interpreter wrote, in the host's UTF-8, as code page 437: each line ended at
// its line feed (a carriage return before it is dropped, so that CR LF makes one line end, as
// on the console of old).
void PrintOutput(Console& con, std::string& pending, Printed printed) {
  std::size_t start = 0;
  for (std::size_t lf; (lf = pending.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string line = pending.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    con.PrintText(DosTextOfHostText(line), true);
  }
  pending.erase(0, start);
  if (printed == Printed::kLines) return;
  const std::size_t kept = printed == Printed::kWaiting ? UnfinishedCharacter(pending) : 0;
  con.PrintText(DosTextOfHostText(std::string_view(pending).substr(0, pending.size() - kept)));
  pending.erase(0, pending.size() - kept);
}

// The spawn's file actions and attributes, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the interpreter in `folder`, in a process group of its own, with standard input on
// `keyboard` (or empty) and its output on `output`; every signal at its default and none
// blocked, whatever this program does with them. Returns the process, or an errno as its
// negative.
pid_t Start(const std::string& program, std::string_view line, int folder, int keyboard,
            int output) {
  SpawnSetup setup;
  if (keyboard >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, keyboard, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, output, STDERR_FILENO);
  // The folder is an open descriptor of the drive layer's, so no host path is ever built.
  posix_spawn_file_actions_addfchdir_np(&setup.actions, folder);

  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string programCopy = program;
  std::string slashC = "/C";
  std::string command = HostTextOfDosText(line);
  char* argv[] = {programCopy.data(), slashC.data(), command.data(), nullptr};
  pid_t child = 0;
  const int failed =
      posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
  return failed != 0 ? -failed : child;
}

// Whether the interpreter has ended (and is reaped). One that stopped, as a process does
// that read the terminal before it had it on loan, is let go on.
bool Ended(pid_t child) {
  int status = 0;
  const pid_t r = waitpid(child, &status, WNOHANG | WUNTRACED);
  if (r == child && WIFSTOPPED(status)) {
    kill(-child, SIGCONT);
    return false;
  }
  return r == child || (r < 0 && errno != EINTR);
}

void AwaitBriefly(pid_t child) {
  const auto until = std::chrono::steady_clock::now() + kGrace;
  while (!Ended(child) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The read end of the output pipe, closed however the run ends.
struct PipeEnd {
  int fd;
  ~PipeEnd() { close(fd); }
};

// How many bytes the pipe holds now.
std::size_t BytesWaiting(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

}  // namespace

void ExternalShell::run(Console& con, std::string_view line, const Site& site) {
  con.Present();
  const DosPath current = drives_.currentPath();
  const DosResult<UniqueFd> folder = drives_.folder(current.drive).openFolder(current.components);
  if (!folder) Raise(err::kIllegalFunctionCall, site);  // its folder is gone from the host

  int output[2];
  if (pipe(output) != 0) {
    Raise(errno == ENOMEM || errno == ENFILE || errno == EMFILE ? err::kOutOfMemory
                                                                : err::kIllegalFunctionCall,
          site);
  }
  for (int fd : output) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
  const PipeEnd reading{output[0]};

  const pid_t child = terminal_.handOver(
      [&] { return Start(program_, line, folder.value.get(), terminal_.keyboardFd(), output[1]); });
  close(output[1]);
  if (child < 0) {
    const int failed = -child;
    Raise(failed == ENOMEM || failed == EAGAIN ? err::kOutOfMemory : err::kIllegalFunctionCall,
          site);
  }

  try {
    std::string pending;
    bool outputOpen = true;
    bool ended = false;
    // Once the interpreter has ended, all it wrote is in the pipe: only that much is still
    // read, since a program it left running may hold the pipe open for ever.
    std::optional<std::size_t> leftToRead;
    while ((outputOpen && leftToRead != 0u) || !ended) {
      if (terminal_.waitReadable(outputOpen ? reading.fd : -1, kChildPoll) != 0) {
        throw ProgramEnd{0};  // the terminal has passed the signal on
      }
      if (outputOpen) {
        char buffer[512];
        const ssize_t n =
            read(reading.fd, buffer, std::min(sizeof buffer, leftToRead.value_or(sizeof buffer)));
        if (n > 0) {
          pending.append(buffer, static_cast<std::size_t>(n));
          PrintOutput(con, pending, Printed::kLines);
          if (leftToRead) *leftToRead -= static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          outputOpen = false;
        } else {
          PrintOutput(con, pending, Printed::kWaiting);  // nothing more for now: show what waits
        }
        con.Present();
      }
      if (!ended) {
        ended = Ended(child);
        if (ended && outputOpen) leftToRead = BytesWaiting(reading.fd);
      }
    }
    PrintOutput(con, pending, Printed::kAll);
  } catch (...) {
    AwaitBriefly(child);
    try {
      terminal_.takeBack();
    } catch (...) {
      // Already on the way out.
    }
    throw;
  }
  terminal_.takeBack();
}

}  // namespace vox
