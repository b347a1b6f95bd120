/*
 * Maps each drive letter to a canonical host folder and keeps one current directory per drive as a
 * list of DOS components. A DOS path is turned into a host path one component at a time:
 * findDirectory walks from the drive's root, and lookup scans each host folder for the entry whose
 * upper-cased name matches. Every match must also pass inside, which follows links and keeps only
 * entries that stay under the drive's root. When several host names share one DOS name, Preferred
 * picks the same winner in lookup and in list, so listing and opening agree.
 */
#include "console/drives.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "console/ascii.hpp"

namespace vox {
namespace fs = std::filesystem;
namespace {

// A host folder as the drive's root: absolute and with its links resolved, so that
// containment checks compare like with like.
fs::path Canonical(const fs::path& folder) {
  std::error_code error;
  // If either step fails, the folder is used absolute but unresolved; that overload of
  // fs::absolute has no error code, so a failure there throws.
  fs::path canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
  return error ? fs::absolute(folder) : canonical;
}

// The DOS name of a host entry, or nothing when DOS cannot see it: a dot-file (the host's
// hidden files) or a name that is not a valid DOS name once upper-cased.
std::optional<std::string> DosNameOf(const fs::path& host) {
  const std::string hostName = host.filename().string();
  // An empty name or a dot-file is hidden before any check of the DOS name rules.
  if (hostName.empty() || hostName[0] == '.') return std::nullopt;
  std::string dosName = UpperAscii(hostName);
  if (!IsValidDosComponent(dosName, Wildcards::kRefused)) return std::nullopt;
  return dosName;
}

// Of two host entries with the same DOS name, the one DOS sees: the exact upper-case name (the
// one this program itself would have created), else the first host name in order.
bool Preferred(const fs::path& candidate, const fs::path& current, const std::string& dosName) {
  const std::string a = candidate.filename().string(), b = current.filename().string();
  // For the DOS name "READ.ME", the host name "READ.ME" beats "read.me"; between "Read.me" and
  // "read.me", neither exact, "Read.me" wins because 'R' sorts before 'r'.
  if ((a == dosName) != (b == dosName)) return a == dosName;
  return a < b;
}

}  // namespace

Drives::Drives(const fs::path& startFolder, const std::map<char, fs::path>& folders) {
  // C: is set first so that an entry for C in `folders` overrides the start folder.
  roots_['C'] = Canonical(startFolder);
  for (const auto& [letter, folder] : folders) roots_[letter] = Canonical(folder);
  // Every drive starts at its root, so currentDirectory's at() never throws for a drive that
  // exists.
  for (const auto& [letter, folder] : roots_) currentDirectories_[letter] = {};
}

std::map<char, fs::path> Drives::FoldersFromEnvironment(char** environment) {
  std::map<char, fs::path> folders;
  constexpr std::string_view kPrefix = "VOXPREP_DRIVE_";
  // A null environment yields no mappings; when a letter appears twice, the later entry wins.
  for (char** entry = environment; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    if (text.substr(0, kPrefix.size()) != kPrefix) continue;
    const std::string_view rest = text.substr(kPrefix.size());
    // For "VOXPREP_DRIVE_d=/mnt/x", rest is "d=/mnt/x": the letter is upper-cased to 'D' and the
    // folder is "/mnt/x". An empty folder after '=' is skipped.
    if (rest.size() < 3 || rest[1] != '=') continue;
    const char letter = UpperAscii(rest[0]);
    if (letter < 'A' || letter > 'Z' || rest.size() == 2) continue;
    folders[letter] = fs::path(std::string(rest.substr(2)));
  }
  return folders;
}

const std::vector<std::string>& Drives::currentDirectory(char drive) const {
  // Throws std::out_of_range for a letter that has no drive.
  return currentDirectories_.at(drive);
}

void Drives::setCurrentDirectory(const DosPath& directory) {
  // The drive is not checked here; the caller passes a path that resolve has already accepted.
  currentDirectories_[directory.drive] = directory.components;
}

DosPath Drives::resolve(std::string_view name, Wildcards wildcards, const Site& site) const {
  DosContext context;
  context.currentDrive = current_;
  // An unknown drive gives an empty directory instead of throwing, so the name rules run first and
  // the missing drive is then reported as error 68.
  context.currentDirectory = [this](char drive) {
    const auto it = currentDirectories_.find(drive);
    return it == currentDirectories_.end() ? std::vector<std::string>{} : it->second;
  };
  DosPath path = ResolveDosName(name, context, wildcards, site);
  if (!exists(path.drive)) Raise(err::kDeviceUnavailable, site);
  std::error_code error;
  // A root that is missing, unreadable or not a folder reports error 71, since any error makes
  // is_directory false.
  if (!fs::is_directory(roots_.at(path.drive), error)) Raise(err::kDiskNotReady, site);
  return path;
}

bool Drives::inside(char drive, const fs::path& host) const {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(host, error);
  if (error) return false;
  const fs::path& root = roots_.at(drive);
  // Compares whole path components rather than text, so a root of /a/b does not contain /a/bc. A
  // path that cannot be resolved counts as outside.
  const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return mismatch.first == root.end();
}

std::optional<DosEntry> Drives::lookup(const fs::path& folder, std::string_view name,
                                       char drive) const {
  std::error_code error;
  std::optional<DosEntry> found;
  // If the folder cannot be read, the loop runs zero times and nothing is found.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::optional<std::string> dosName = DosNameOf(entry.path());
    if (!dosName || *dosName != name || !inside(drive, entry.path())) continue;
    if (!found || Preferred(entry.path(), found->host, *dosName)) {
      found = DosEntry{*dosName, entry.path(), entry.is_directory(error)};
    }
  }
  return found;
}

std::optional<fs::path> Drives::findDirectory(const DosPath& path) const {
  if (!exists(path.drive)) return std::nullopt;
  fs::path folder = roots_.at(path.drive);
  for (const std::string& component : path.components) {
    const std::optional<DosEntry> entry = lookup(folder, component, path.drive);
    // A component that names a file rather than a folder ends the walk with nothing.
    if (!entry || !entry->directory) return std::nullopt;
    folder = entry->host;
  }
  return folder;
}

std::optional<DosEntry> Drives::find(const DosPath& path) const {
  // A path with no components is the drive's root; its entry has an empty DOS name.
  if (path.components.empty()) {
    const auto folder = findDirectory(path);
    if (!folder) return std::nullopt;
    return DosEntry{"", *folder, true};
  }
  const std::optional<fs::path> folder = findDirectory(path.parent());
  if (!folder) return std::nullopt;
  return lookup(*folder, path.name(), path.drive);
}

std::optional<fs::path> Drives::hostPathFor(const DosPath& path) const {
  // An existing entry keeps its host spelling; otherwise the DOS name is used as the new host
  // name.
  if (const std::optional<DosEntry> entry = find(path)) return entry->host;
  const std::optional<fs::path> folder = findDirectory(path.parent());
  // A root has no name to append, so it only has a host path when it exists.
  if (!folder || path.components.empty()) return std::nullopt;
  return *folder / path.name();
}

std::vector<DosEntry> Drives::list(const DosPath& directory) const {
  std::vector<DosEntry> entries;
  const std::optional<fs::path> folder = findDirectory(directory);
  if (!folder) return entries;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
    const std::optional<std::string> dosName = DosNameOf(entry.path());
    if (!dosName || !inside(directory.drive, entry.path())) continue;
    DosEntry visible{*dosName, entry.path(), entry.is_directory(error)};
    // Duplicates are found by a linear search and settled with the same rule lookup uses.
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const DosEntry& e) { return e.name == *dosName; });
    if (same == entries.end()) {
      entries.push_back(std::move(visible));
    } else if (Preferred(visible.host, same->host, *dosName)) {
      *same = std::move(visible);
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace vox
