#pragma once

#include <string>
#include <utility>

namespace vox {

// Error numbers raised by the console services, named for the code that raises them.
namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceFault = 25;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;  // only inside the file layer: a name taken
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

// Where a failing step was called from: the report names its module and its address. Taken
// as a default argument, `Site::current()` is the caller's file and line. (GCC and Clang both
// have these builtins; the standard library gives std::source_location to GCC only.)
class Site {
 public:
  static constexpr Site current(const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) noexcept {
    return Site(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr Site(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

// A failure as DOS numbers it, made once, where the host's answer is known (the door to the
// host's files turns the host's errno into it), and carried up as this value: no layer above
// the door looks at an errno. What the host said is kept only for the report that follows the
// run, once the terminal is given back.
struct DosFault {
  int number = 0;        // a row of ErrorMessages; 0 while nothing has failed
  int hostErrno = 0;     // the host's own reason; 0 where the host was not the one to refuse
  std::string hostPath;  // the host path concerned, absolute, when it is known

  explicit operator bool() const { return number != 0; }
};

// What a step of the file layer gives: its value, or the fault that stopped it.
template <typename T>
struct DosResult {
  T value{};
  DosFault fault;

  DosResult() = default;
  DosResult(T made) : value(std::move(made)) {}
  DosResult(DosFault failed) : fault(std::move(failed)) {}
  explicit operator bool() const { return !fault; }
};

// A console, file or command operation failed. It unwinds to the run's top, which hands it to
// FatalError; only the built-in interpreter stops one on the way, to show its own message for
// a name it cannot use. Beside the number and the site, a file operation names the DOS path it
// was given, and the host path and errno the failure came from, for the line on standard error
// after the run.
struct DosError {
  int number = 0;
  Site site;
  std::string dosPath;   // code page 437, "C:\COMMS\VOXRUN.CFG"; empty when no file is concerned
  std::string hostPath;  // absolute, in the host's own encoding; empty when not known
  int hostErrno = 0;
};

// Thrown to end the program: by ESC, by the last key of the run, by FatalError and by a
// terminating signal. The run's top catches it, closes every channel and restores the
// terminal.
struct ProgramEnd {
  int status = 0;
};

[[noreturn]] inline void Raise(int number, Site site) { throw DosError{number, site, {}, {}, 0}; }

// A file operation's fault on the DOS path it was given.
[[noreturn]] inline void Raise(const DosFault& fault, Site site, std::string dosPath) {
  throw DosError{fault.number, site, std::move(dosPath), fault.hostPath, fault.hostErrno};
}

// The orderly end of the run: ESC where it ends the program, and the last key.
[[noreturn]] inline void EndProgram() { throw ProgramEnd{0}; }

}  // namespace vox
