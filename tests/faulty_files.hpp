#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "console/dos/host_files.hpp"

namespace vox::test {

// The host's files, with one of the door's calls made to fail with a chosen errno (turned into
// its fault by the door's own table), and hooks that run just before each confined open and
// each rename, where a test can change the folder under the program's feet as another process
// could.
class FaultyFiles final : public HostFiles {
 public:
  // One for each call of the door (kOpen fails both openBeneath and openUnnamed).
  enum class Call {
    kNone,
    kOpenFolder,
    kOpen,
    kLink,
    kRead,
    kWrite,
    kSync,
    kClose,
    kStatus,
    kStatusAt,
    kReadLink,
    kNames,
    kMayWrite,
    kSetOwner,
    kSetPermissions,
    kLock,
    kMakeDirectory,
    kRename,
    kUnlink,
  };

  explicit FaultyFiles(Confinement confinement = Confinement::kKernel) : real_(confinement) {}

  Call failing = Call::kNone;
  int error = 0;
  int writes = 0;
  // Fails only the calls after this many of the failing kind have gone through.
  int succeedFirst = 0;
  // When set, only opens of this path (below the folder it is opened in) fail.
  std::string onlyOpensOf;
  // Whether new files may start without a name, as the host allows.
  bool unnamedFiles = true;
  // How many calls of each kind there were, by Call.
  std::vector<int> calls = std::vector<int>(static_cast<std::size_t>(Call::kUnlink) + 1);
  std::function<void(const std::string& relative)> beforeOpen;
  std::function<void(const std::string& from, const std::string& to)> beforeRename;

  DosResult<UniqueFd> openFolder(const std::filesystem::path& hostFolder) override {
    if (fails(Call::kOpenFolder)) return fault();
    return real_.openFolder(hostFolder);
  }
  DosResult<UniqueFd> openBeneath(int folder, const std::string& relative, OpenFor how,
                                  unsigned permissions = 0) override {
    if (beforeOpen) beforeOpen(relative);
    const bool chosen = onlyOpensOf.empty() || relative == onlyOpensOf;
    if (chosen && fails(Call::kOpen)) return fault();
    return real_.openBeneath(folder, relative, how, permissions);
  }
  DosResult<UniqueFd> openUnnamed(int folder, unsigned permissions) override {
    if (!unnamedFiles) return UniqueFd();
    if (onlyOpensOf.empty() && fails(Call::kOpen)) return fault();
    return real_.openUnnamed(folder, permissions);
  }
  DosFault linkUnnamed(int file, int folder, const std::string& name) override {
    return fails(Call::kLink) ? fault(HostWork::kStoring) : real_.linkUnnamed(file, folder, name);
  }
  DosResult<std::size_t> read(int file, char* buffer, std::size_t size) override {
    if (fails(Call::kRead)) return fault();
    return real_.read(file, buffer, size);
  }
  DosResult<std::size_t> write(int file, const char* bytes, std::size_t size) override {
    ++writes;
    if (fails(Call::kWrite)) return fault(HostWork::kStoring);
    return real_.write(file, bytes, size);
  }
  DosFault sync(int file) override {
    return fails(Call::kSync) ? fault(HostWork::kStoring) : real_.sync(file);
  }
  DosFault close(UniqueFd file) override {
    const DosFault closed = real_.close(std::move(file));
    return fails(Call::kClose) ? fault(HostWork::kStoring) : closed;
  }
  DosResult<HostStatus> status(int file) override {
    if (fails(Call::kStatus)) return fault();
    return real_.status(file);
  }
  DosResult<HostStatus> statusAt(int folder, const std::string& name) override {
    if (fails(Call::kStatusAt)) return fault();
    return real_.statusAt(folder, name);
  }
  DosResult<std::string> readLink(int folder, const std::string& name) override {
    if (fails(Call::kReadLink)) return fault();
    return real_.readLink(folder, name);
  }
  DosResult<std::vector<std::string>> names(int folder) override {
    if (fails(Call::kNames)) return fault();
    return real_.names(folder);
  }
  DosFault mayWrite(int folder, const std::string& name) override {
    return fails(Call::kMayWrite) ? fault() : real_.mayWrite(folder, name);
  }
  DosFault setOwner(int file, unsigned owner, unsigned group) override {
    return fails(Call::kSetOwner) ? fault() : real_.setOwner(file, owner, group);
  }
  DosFault setPermissions(int file, unsigned permissions) override {
    return fails(Call::kSetPermissions) ? fault() : real_.setPermissions(file, permissions);
  }
  DosFault lock(int file) override { return fails(Call::kLock) ? fault() : real_.lock(file); }
  DosFault makeDirectory(int folder, const std::string& name) override {
    return fails(Call::kMakeDirectory) ? fault() : real_.makeDirectory(folder, name);
  }
  DosFault rename(int folder, const std::string& from, const std::string& to) override {
    if (beforeRename) beforeRename(from, to);
    return fails(Call::kRename) ? fault(HostWork::kStoring) : real_.rename(folder, from, to);
  }
  DosFault unlink(int folder, const std::string& name) override {
    return fails(Call::kUnlink) ? fault() : real_.unlink(folder, name);
  }

 private:
  bool fails(Call call) {
    ++calls[static_cast<std::size_t>(call)];
    if (failing != call) return false;
    if (succeedFirst > 0) {
      --succeedFirst;
      return false;
    }
    return true;
  }
  DosFault fault(HostWork work = HostWork::kReading) const { return FaultOf(error, work); }

  PosixFiles real_;
};

}  // namespace vox::test
