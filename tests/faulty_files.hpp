#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "console/dos/host_files.hpp"

namespace vox::test {

// The host's files, with one kind of call made to fail with a chosen errno, and a hook that
// runs just before each confined open, where a test can change the folder under the program's
// feet as another process could.
class FaultyFiles final : public HostFiles {
 public:
  enum class Call {
    kNone,
    kOpen,
    kRead,
    kWrite,
    kSync,
    kClose,
    kRename,
    kUnlink,
    kMakeDirectory,
    kLink
  };

  explicit FaultyFiles(Confinement confinement = Confinement::kKernel) : real_(confinement) {}

  Call failing = Call::kNone;
  int error = 0;
  int writes = 0;
  // Fails only the calls after this many of the failing kind have gone through.
  int succeedFirst = 0;
  // When set, only opens of this path (below the drive's folder) fail.
  std::string onlyOpensOf;
  // Whether new files may start without a name, as the host allows.
  bool unnamedFiles = true;
  std::function<void(const std::string& relative)> beforeOpen;
  std::function<void(const std::string& from, const std::string& to)> beforeRename;

  int openBeneath(int folder, const std::string& relative, int flags, mode_t mode) override {
    if (beforeOpen) beforeOpen(relative);
    const bool chosen = onlyOpensOf.empty() || relative == onlyOpensOf;
    return chosen && fails(Call::kOpen) ? -error : real_.openBeneath(folder, relative, flags, mode);
  }
  int openUnnamed(int folder, mode_t mode) override {
    if (!unnamedFiles) return -EOPNOTSUPP;
    return onlyOpensOf.empty() && fails(Call::kOpen) ? -error : real_.openUnnamed(folder, mode);
  }
  int linkUnnamed(int fd, int folder, const std::string& name) override {
    return fails(Call::kLink) ? -error : real_.linkUnnamed(fd, folder, name);
  }
  ssize_t read(int fd, void* buffer, std::size_t size) override {
    return fails(Call::kRead) ? -error : real_.read(fd, buffer, size);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    ++writes;
    return fails(Call::kWrite) ? -error : real_.write(fd, buffer, size);
  }
  int sync(int fd) override { return fails(Call::kSync) ? -error : real_.sync(fd); }
  int close(int fd) override {
    const int result = real_.close(fd);
    return fails(Call::kClose) ? -error : result;
  }
  int makeDirectory(int folder, const std::string& name) override {
    return fails(Call::kMakeDirectory) ? -error : real_.makeDirectory(folder, name);
  }
  int rename(int folder, const std::string& from, const std::string& to) override {
    if (beforeRename) beforeRename(from, to);
    return fails(Call::kRename) ? -error : real_.rename(folder, from, to);
  }
  int unlink(int folder, const std::string& name) override {
    return fails(Call::kUnlink) ? -error : real_.unlink(folder, name);
  }

 private:
  bool fails(Call call) {
    if (failing != call) return false;
    if (succeedFirst > 0) {
      --succeedFirst;
      return false;
    }
    return true;
  }

  PosixFiles real_;
};

}  // namespace vox::test
