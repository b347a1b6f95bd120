#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vox {

// How a path below a drive's folder is opened so that it cannot lead out of that folder.
enum class Confinement {
  kKernel,  // openat2 with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS, falling back to kWalk
            // where the kernel lacks it
  kWalk,    // one component at a time with O_NOFOLLOW, links followed by hand
};

// The host calls behind the DOS drives and the numbered files. Each returns what the POSIX
// call returns, with -errno in place of -1, so that a test can stand in for the host, make any
// error happen or change the folder between two calls.
class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // Opens `relative` (host names joined by '/', "" for the folder itself) below the open
  // folder `folder`. Links are followed only while they stay below it: one that leads out, or
  // an absolute one, fails with -EXDEV; "/proc"-style magic links are never followed.
  virtual int openBeneath(int folder, const std::string& relative, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* buffer, std::size_t size) = 0;
  // Waits until what was written is on the medium.
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  // A new file in an open folder that has no name yet, so that nothing is left behind if the
  // program dies before it is complete; -EOPNOTSUPP where the host cannot make one (or could
  // not give it a name later).
  virtual int openUnnamed(int folder, mode_t mode) = 0;
  // Gives a file made by openUnnamed the name `name` in the open folder `folder`.
  virtual int linkUnnamed(int fd, int folder, const std::string& name) = 0;
  // These take one name in an open folder; none of them follows a link.
  virtual int makeDirectory(int folder, const std::string& name) = 0;
  virtual int rename(int folder, const std::string& from, const std::string& to) = 0;
  virtual int unlink(int folder, const std::string& name) = 0;
};

class PosixFiles final : public HostFiles {
 public:
  explicit PosixFiles(Confinement confinement = Confinement::kKernel) : confinement_(confinement) {}

  int openBeneath(int folder, const std::string& relative, int flags, mode_t mode) override;
  int openUnnamed(int folder, mode_t mode) override;
  int linkUnnamed(int fd, int folder, const std::string& name) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* buffer, std::size_t size) override;
  int sync(int fd) override;
  int close(int fd) override;
  int makeDirectory(int folder, const std::string& name) override;
  int rename(int folder, const std::string& from, const std::string& to) override;
  int unlink(int folder, const std::string& name) override;

  Confinement confinement() const { return confinement_; }

 private:
  Confinement confinement_;
};

// What a host call was doing when it failed: the same errno means different things.
enum class HostCall { kOpenInput, kOpenOutput, kRead, kWrite, kClose, kDelete };

// The error number of a host error (a positive errno) for one kind of call.
int DosErrorOf(int hostErrno, HostCall call);

}  // namespace vox
