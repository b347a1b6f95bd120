/*
 * Runs a program on a new 80 by 25 pseudo-terminal and collects what it writes. The constructor
 * forks; the child becomes a session leader with the slave as its controlling terminal and
 * standard streams, then execs with exactly the given environment, while the parent keeps only the
 * master. readSome is the one place that reads: readUntil, readUntilQuiet and wait all go through
 * it, so the output, the byte times, the closed flag and the answering callback are kept in one
 * place. The free functions read the status and stat files that the kernel publishes under /proc
 * for a process ID.
 */
#include "pty_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace voxbench {

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::string& folder,
                       const std::vector<std::string>& environment) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // The argument and environment arrays are built before the fork, so the child does nothing
  // between fork and exec but set up its terminal.
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  // lastByte_ starts at the start time, so it has a value even before any output arrives.
  started_ = lastByte_ = Clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    // A new session, then TIOCSCTTY, makes the slave the child's controlling terminal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master_);
    // The child leaves with _exit so it runs no destructors of the parent's objects; 126 means the
    // folder could not be entered, 127 that exec failed.
    if (chdir(folder.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  // Once the parent closes its copy of the slave, reads on the master report an error after the
  // child closes the terminal, which readSome treats as the end.
  close(slave);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

PtyProcess::~PtyProcess() {
  // WNOHANG returns 0 while the child is still running, so only a running child is killed and then
  // reaped.
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Loops over partial writes and retries after EINTR; any other failure stops sending without
// reporting it.
void PtyProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtyProcess::readSome(int timeoutMs) {
  if (closed_) return false;
  pollfd fd{master_, POLLIN, 0};
  // A timeout or a poll error returns false without marking the terminal closed.
  if (poll(&fd, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return false;
    closed_ = true;  // EIO: the program has closed the terminal
    return false;
  }
  lastByte_ = Clock::now();
  if (output_.empty()) firstByte_ = lastByte_;
  output_.append(buffer, static_cast<std::size_t>(n));
  // The callback sees each chunk as it was read, so a question may arrive cut across two calls.
  if (answer_) send(answer_(std::string_view(buffer, static_cast<std::size_t>(n))));
  return true;
}

bool PtyProcess::readUntil(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  // done is checked before any read, so a condition that already holds returns at once.
  while (!done(output_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (closed_ || left.count() <= 0) return false;
    readSome(static_cast<int>(left.count()));
  }
  return true;
}

void PtyProcess::readUntilQuiet(std::chrono::milliseconds quiet) {
  // The loop also ends when the terminal closes, since readSome then returns false.
  while (readSome(static_cast<int>(quiet.count()))) {
  }
}

int PtyProcess::wait(std::chrono::milliseconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (Clock::now() < end) {
    // Output is read while waiting, so a program blocked on writing to a full terminal can still
    // finish.
    readSome(10);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Clearing pid_ stops the destructor from killing a process that has already been reaped.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  return -1;
}

namespace {

// Returns -1 if the field is absent or the process is gone; stol skips the whitespace after the
// colon.
long StatusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

}  // namespace

long VoluntarySwitches(pid_t pid) { return StatusField(pid, "voluntary_ctxt_switches"); }

long PeakMemoryKb(pid_t pid) { return StatusField(pid, "VmHWM"); }

double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The search starts after the last ')' because the command name may hold spaces; the words that
  // follow begin at field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  // utime (field 14) and stime (field 15) are in clock ticks, hence the division by ticks per
  // second.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace voxbench
