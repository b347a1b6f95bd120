#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voxbench {

using Clock = std::chrono::steady_clock;

// A program run on a pseudo-terminal of 80 by 25 cells, its output collected with the time of
// each read. Killed, if still running, when it goes.
class PtyProcess {
 public:
  PtyProcess(const std::vector<std::string>& argv, const std::string& folder,
             const std::vector<std::string>& environment);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Answers the program's questions as a terminal would: `answer` sees every byte the
  // program writes and returns what the terminal sends back.
  void answerWith(std::function<std::string(std::string_view)> answer) {
    answer_ = std::move(answer);
  }
  pid_t pid() const { return pid_; }
  // When the process was started, just before it was forked.
  Clock::time_point started() const { return started_; }
  void send(std::string_view bytes);
  // Reads until `done` holds for the output so far, the program closes the terminal, or the
  // time is up; whether `done` held.
  bool readUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds timeout);
  // Reads until no byte has come for `quiet`.
  void readUntilQuiet(std::chrono::milliseconds quiet);
  const std::string& output() const { return output_; }
  // When the first byte came.
  Clock::time_point firstByte() const { return firstByte_; }
  // When the last byte so far came.
  Clock::time_point lastByte() const { return lastByte_; }
  // Waits for the program to end; its exit status, or -1.
  int wait(std::chrono::milliseconds timeout);

 private:
  bool readSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  Clock::time_point started_;
  Clock::time_point firstByte_;
  Clock::time_point lastByte_;
  std::string output_;
  std::function<std::string(std::string_view)> answer_;
};

// Fields of /proc/PID/status and /proc/PID/stat.
long VoluntarySwitches(pid_t pid);
long PeakMemoryKb(pid_t pid);
double ProcessorSeconds(pid_t pid);

}  // namespace voxbench
