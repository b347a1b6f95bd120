#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/dos_path.hpp"
#include "console/dos/drive_folder.hpp"
#include "console/dos/host_files.hpp"
#include "console/screen/errors.hpp"

namespace vox {

// The DOS drives on the host: each letter maps to a host folder, reached only through its
// DriveFolder, and each drive has its own current directory. A DOS path never resolves
// outside its drive's folder: ".." stops at the root, and a link that leads out is neither
// seen nor followed. Host entries are found whatever their case; new ones get the upper-case
// DOS name. Entries whose names are not valid DOS names, and dot-files, are invisible.
class Drives {
 public:
  // Drive C: is `startFolder` unless `folders` maps it; C: is current, at its root.
  Drives(HostFiles& files, const std::filesystem::path& startFolder,
         const std::map<char, std::filesystem::path>& folders = {});

  // The mappings from the environment: VOXPREP_DRIVE_<LETTER>=<host folder>.
  static std::map<char, std::filesystem::path> FoldersFromEnvironment(char** environment);

  char currentDrive() const { return current_; }
  void setCurrentDrive(char drive) { current_ = drive; }
  bool exists(char drive) const { return folders_.count(drive) != 0; }
  // Whether the drive exists and its folder can be reached.
  bool ready(char drive);
  const std::vector<std::string>& currentDirectory(char drive) const;
  void setCurrentDirectory(const DosPath& directory);
  DosPath currentPath() const { return DosPath{current_, currentDirectory(current_)}; }

  // A DOS name made absolute by the name rules (error 64), on a drive that exists (error 68)
  // and is ready (error 71).
  DosPath resolve(std::string_view name, Wildcards wildcards, const Site& site);

  // The folder of the drive a path is on; the drive must exist.
  DriveFolder& folder(char drive) { return *folders_.at(drive); }
  HostFiles& files() { return files_; }

  // The entry of an existing DOS path, or nothing.
  std::optional<DosEntry> find(const DosPath& path) {
    return folder(path.drive).find(path.components);
  }
  bool isDirectory(const DosPath& path) {
    const std::optional<DosEntry> entry = find(path);
    return entry && entry->directory;
  }
  // The entries of a DOS directory that DOS can see, sorted by name.
  DosResult<std::vector<DosEntry>> list(const DosPath& directory) {
    return folder(directory.drive).list(directory.components);
  }

 private:
  HostFiles& files_;
  std::map<char, std::unique_ptr<DriveFolder>> folders_;
  std::map<char, std::vector<std::string>> currentDirectories_;
  char current_ = 'C';
};

}  // namespace vox
