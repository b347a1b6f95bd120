#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vox {

// The host calls the channels make. Each returns what the POSIX call returns, with -errno in
// place of -1, so that a test can stand in for the host and make any error happen.
class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual int open(const std::string& path, int flags) = 0;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
  virtual int close(int fd) = 0;
  virtual int unlink(const std::string& path) = 0;
};

class PosixFiles final : public HostFiles {
 public:
  int open(const std::string& path, int flags) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* buffer, std::size_t size) override;
  int close(int fd) override;
  int unlink(const std::string& path) override;
};

// What a host call was doing when it failed: the same errno means different things.
enum class HostCall { kOpenInput, kOpenOutput, kRead, kWrite, kClose, kDelete };

// The error number of a host error (a positive errno) for one kind of call.
int DosErrorOf(int hostErrno, HostCall call);

}  // namespace vox
