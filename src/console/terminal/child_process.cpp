/*
 * Starts a host program as a child in a process group of its own, with its output piped back, and
 * watches it. Start makes a non-blocking, close-on-exec pipe, sets the child's standard handles,
 * folder, signals and group, and hands the pipe's read end to the ChildProcess it returns. read
 * and waiting then drain that pipe, ended reaps the child, and awaitEnd polls ended for a bounded
 * time. SpawnSetup and PipeEnds release the spawn setup and the pipe on every early return.
 */
#include "console/terminal/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "console/screen/errors.hpp"

extern char** environ;

namespace vox {
namespace {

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

// A pipe's two ends, closed unless taken.
struct PipeEnds {
  int read = -1, write = -1;
  ~PipeEnds() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

// The DOS errors that the host's reasons for refusing a start stand for: lack of memory, of
// processes or, for the pipe, of descriptors is error 7, any other reason error 5.
int PipeError(int hostError) {
  const bool lacking = hostError == ENOMEM || hostError == ENFILE || hostError == EMFILE;
  return lacking ? err::kOutOfMemory : err::kIllegalFunctionCall;
}

int SpawnError(int hostError) {
  const bool lacking = hostError == ENOMEM || hostError == EAGAIN;
  return lacking ? err::kOutOfMemory : err::kIllegalFunctionCall;
}

}  // namespace

std::optional<ChildProcess::NotStartable> ChildProcess::WhyNotStartable(const std::string& path) {
  struct stat info {};
  // A failed stat gives the host errno, with noProgramFile false.
  if (stat(path.c_str(), &info) != 0) return NotStartable{false, errno};
  // A folder or any other non-regular file is flagged with errno 0.
  if (!S_ISREG(info.st_mode)) return NotStartable{true, 0};
  // posix_spawn runs it by this path, with no search: what exec would say, asked first.
  if (access(path.c_str(), X_OK) != 0) return NotStartable{false, errno};
  return std::nullopt;
}

Started<ChildProcess> ChildProcess::Start(const ChildProgram& program, int keyboard) {
  PipeEnds output;
  int fds[2];
  if (pipe(fds) != 0) return StartRefused{PipeError(errno)};
  output.read = fds[0];
  output.write = fds[1];
  // Close-on-exec on both ends: the child keeps only the copies dup2 makes on its standard
  // handles, which do not inherit the flag.
  for (int fd : fds) fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so read returns at once with EAGAIN when the pipe is empty.
  fcntl(output.read, F_SETFL, fcntl(output.read, F_GETFL) | O_NONBLOCK);

  SpawnSetup setup;
  if (keyboard >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, keyboard, STDIN_FILENO);
  } else {
    // With no keyboard the child reads end of file at once.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO);
  // Standard output and error share one pipe, so both come back as one stream in the order
  // written.
  posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDERR_FILENO);
  // The folder is open already, so no host path is ever built.
  if (program.folder >= 0) posix_spawn_file_actions_addfchdir_np(&setup.actions, program.folder);

  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Every signal back to its default in the child, none blocked; the flags below make these
  // settings take effect.
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  // Group 0 makes the child's group id its own pid, which is why processGroup returns process_ and
  // kill(-process_) reaches the whole group.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Copies of the words give argv the non-const pointers it needs; argv[0] is the path and a null
  // ends the list.
  std::vector<std::string> words;
  words.reserve(program.arguments.size() + 1);
  words.push_back(program.path);
  words.insert(words.end(), program.arguments.begin(), program.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  const int failed = posix_spawn(&child, program.path.c_str(), &setup.actions, &setup.attributes,
                                 argv.data(), environ);
  // posix_spawn returns its error number instead of setting errno.
  if (failed != 0) return StartRefused{SpawnError(failed)};
  ChildProcess started(child, output.read);
  // The read end now belongs to the ChildProcess; PipeEnds still closes this side's write end, so
  // the pipe ends once the child's copies close.
  output.read = -1;
  return started;
}

ChildProcess::ChildProcess(int process, int output) : process_(process), output_(output) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(other.process_), output_(other.output_) {
  // A moved-from object counts as ended and closes nothing.
  other.process_ = 0;
  other.output_ = -1;
}

ChildProcess::~ChildProcess() {
  if (output_ >= 0) close(output_);
}

std::optional<std::size_t> ChildProcess::read(std::string& into, std::size_t most) {
  if (output_ < 0) return std::nullopt;
  char buffer[512];
  const ssize_t n = ::read(output_, buffer, std::min(sizeof buffer, most));
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }
  // An empty pipe or an interrupted read gives 0; a read of 0 bytes means every writer has closed,
  // which gives nothing.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  return std::nullopt;
}

std::size_t ChildProcess::waiting() const {
  int bytes = 0;
  return output_ >= 0 && ioctl(output_, FIONREAD, &bytes) == 0 && bytes > 0
             ? static_cast<std::size_t>(bytes)
             : 0;
}

bool ChildProcess::ended() {
  if (process_ <= 0) return true;  // nothing to wait for (a wait for 0 or -1 takes any child)
  int status = 0;
  // WUNTRACED also reports a stopped child; SIGCONT then goes to its whole group.
  const pid_t r = waitpid(process_, &status, WNOHANG | WUNTRACED);
  if (r == process_ && WIFSTOPPED(status)) {
    kill(-process_, SIGCONT);
    return false;
  }
  // 0 means still running; an error other than EINTR, such as no such child, counts as ended.
  return r == process_ || (r < 0 && errno != EINTR);
}

void ChildProcess::awaitEnd(std::chrono::milliseconds grace) {
  const auto until = std::chrono::steady_clock::now() + grace;
  // Looks every 10 ms and returns once grace runs out, leaving a child that still runs alone.
  while (!ended() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vox
