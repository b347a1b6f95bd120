#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/dos/channels.hpp"
#include "console/dos/drive_folder.hpp"
#include "console/dos/drives.hpp"
#include "console/dos/host_files.hpp"
#include "console/shell/builtin_shell.hpp"
#include "machine.hpp"

namespace vox::test {

// A scratch folder, removed with everything in it when the test ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "voxprep-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

// A console machine with drive C: on a scratch folder, channels over the host's files and the
// built-in interpreter.
struct DosMachine : ConsoleMachine {
  ScratchFolder c;
  PosixFiles files;
  Drives drives{files, c.path()};
  Channels channels{drives};
  BuiltinShell shell{drives};
};

// Writes `bytes` as the new content of `file` and commits it; the error number of the first
// step that failed, or 0.
inline int Replace(DriveFolder& drive, const DosNames& file, const std::string& bytes,
                   bool append = false) {
  DosResult<Replacement> made = drive.replace(file, append);
  if (!made) return made.fault.number;
  if (const DosFault fault = made.value.write(bytes.data(), bytes.size())) return fault.number;
  return made.value.commit().number;
}

}  // namespace vox::test
