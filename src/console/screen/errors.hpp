#pragma once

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

// A console, file or command operation failed. It unwinds to the run's top, which hands it
// to FatalError; nothing in between catches it, since there is no error recovery.
struct DosError {
  int number;
  Site site;
};

// Thrown to end the program: by ESC, by the last key of the run, by FatalError and by a
// terminating signal. main catches it, closes every channel and restores the terminal.
struct ProgramEnd {
  int status = 0;
};

[[noreturn]] inline void Raise(int number, Site site) { throw DosError{number, site}; }

// The orderly end of the run: ESC where it ends the program, and the last key.
[[noreturn]] inline void EndProgram() { throw ProgramEnd{0}; }

}  // namespace vox
