/*
 * Builds one DriveFolder per drive letter, each mapped to a host folder, and keeps each drive's
 * current directory as names from its root. resolve makes a DOS name absolute from the current
 * drive and those directories, then refuses a drive that has no folder or whose folder is not
 * ready.
 */
#include "console/dos/drives.hpp"

#include "console/screen/ascii.hpp"

namespace vox {
namespace fs = std::filesystem;

Drives::Drives(HostFiles& files, const fs::path& startFolder,
               const std::map<char, fs::path>& folders)
    : files_(files) {
  std::map<char, fs::path> all = folders;
  // emplace keeps an existing key, so a C mapping in `folders` wins over `startFolder`.
  all.emplace('C', startFolder);
  for (const auto& [letter, folder] : all) {
    folders_[letter] = std::make_unique<DriveFolder>(files_, folder);
    currentDirectories_[letter] = {};
  }
}

std::map<char, fs::path> Drives::FoldersFromEnvironment(char** environment) {
  std::map<char, fs::path> folders;
  constexpr std::string_view kPrefix = "VOXPREP_DRIVE_";
  for (char** entry = environment; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    if (text.substr(0, kPrefix.size()) != kPrefix) continue;
    const std::string_view rest = text.substr(kPrefix.size());
    // Needs a letter, '=', and a nonempty folder: "d=/srv" maps drive D, while "D=" is skipped.
    if (rest.size() < 3 || rest[1] != '=') continue;
    const char letter = UpperAscii(rest[0]);
    if (letter < 'A' || letter > 'Z' || rest.size() == 2) continue;
    folders[letter] = fs::path(std::string(rest.substr(2)));
  }
  return folders;
}

bool Drives::ready(char drive) { return exists(drive) && folder(drive).ready(); }

const std::vector<std::string>& Drives::currentDirectory(char drive) const {
  // at throws for a letter with no drive.
  return currentDirectories_.at(drive);
}

void Drives::setCurrentDirectory(const DosPath& directory) {
  currentDirectories_[directory.drive] = directory.components;
}

DosPath Drives::resolve(std::string_view name, Wildcards wildcards, const Site& site) {
  DosContext context;
  context.currentDrive = current_;
  context.currentDirectory = [this](char drive) {
    const auto it = currentDirectories_.find(drive);
    // A drive with no entry resolves relative names from its root.
    return it == currentDirectories_.end() ? std::vector<std::string>{} : it->second;
  };
  DosPath path = ResolveDosName(name, context, wildcards, site);
  // Name rules are checked first (error 64), then existence (68), then readiness (71).
  if (!exists(path.drive)) Raise(err::kDeviceUnavailable, site);
  if (!folder(path.drive).ready()) Raise(err::kDiskNotReady, site);
  return path;
}

}  // namespace vox
