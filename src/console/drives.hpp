#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos_path.hpp"
#include "console/errors.hpp"

namespace vox {

// A host entry as DOS sees it.
struct DosEntry {
  std::string name;  // the DOS name, upper case
  std::filesystem::path host;
  bool directory = false;
};

// The DOS drives on the host: each letter maps to a host folder, and each drive has its own
// current directory. A DOS path never resolves outside its drive's folder: ".." stops at the
// root, and a symbolic link that leads out is treated as absent. Host entries are found
// whatever their case; new ones get the upper-case DOS name. Entries whose names are not valid
// DOS names, and dot-files, are invisible.
class Drives {
 public:
  // Drive C: is `startFolder` unless `folders` maps it; C: is current, at its root.
  Drives(const std::filesystem::path& startFolder,
         const std::map<char, std::filesystem::path>& folders = {});

  // The mappings from the environment: VOXPREP_DRIVE_<LETTER>=<host folder>.
  static std::map<char, std::filesystem::path> FoldersFromEnvironment(char** environment);

  char currentDrive() const { return current_; }
  void setCurrentDrive(char drive) { current_ = drive; }
  bool exists(char drive) const { return roots_.count(drive) != 0; }
  const std::vector<std::string>& currentDirectory(char drive) const;
  void setCurrentDirectory(const DosPath& directory);
  std::filesystem::path root(char drive) const { return roots_.at(drive); }

  // A DOS name made absolute by the name rules (error 64), on a drive that exists (error 68)
  // and is ready (error 71).
  DosPath resolve(std::string_view name, Wildcards wildcards, const Site& site) const;

  // The host entry of an existing DOS path, or nothing.
  std::optional<DosEntry> find(const DosPath& path) const;
  // The host folder of an existing DOS directory, or nothing.
  std::optional<std::filesystem::path> findDirectory(const DosPath& path) const;
  // The host path for a DOS path whose parent folder exists: the existing entry, or a new
  // upper-case name in that folder. Nothing when the parent folder does not exist.
  std::optional<std::filesystem::path> hostPathFor(const DosPath& path) const;
  // The entries of a DOS directory that DOS can see, sorted by name.
  std::vector<DosEntry> list(const DosPath& directory) const;

 private:
  // The entry named `name` in host folder `folder` as DOS sees it, inside the drive's root.
  std::optional<DosEntry> lookup(const std::filesystem::path& folder, std::string_view name,
                                 char drive) const;
  bool inside(char drive, const std::filesystem::path& host) const;

  std::map<char, std::filesystem::path> roots_;
  std::map<char, std::vector<std::string>> currentDirectories_;
  char current_ = 'C';
};

}  // namespace vox
