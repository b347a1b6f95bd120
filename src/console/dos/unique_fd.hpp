#pragma once

#include <utility>

namespace vox {

// Closes a host descriptor whose owner has nothing more to learn from it (an error path, or a
// descriptor only read). Defined in the door, host_files.cpp, with every other host call.
void CloseQuietly(int fd) noexcept;

// An open host descriptor, closed when its owner goes. A close whose failure matters goes
// through HostFiles::close instead.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) CloseQuietly(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace vox
