#include "console/shell/builtin_shell.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vox {
namespace fs = std::filesystem;
namespace {

constexpr const char* kBadCommand = "Bad command or file name";
constexpr const char* kInvalidDrive = "Invalid drive specification";

std::string FilesCopied(int count) {
  char text[32];
  std::snprintf(text, sizeof text, "%9d file(s) copied", count);
  return text;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string::npos; }

// The name a wildcard destination gives a copied file: "*.*" keeps it, "?" keeps one
// character, other characters replace the source's.
std::string ApplyWildcardName(const std::string& source, const std::string& pattern) {
  auto part = [](std::string_view text, std::string_view mask) {
    std::string out;
    for (std::size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == '*') return out + std::string(text.substr(std::min(i, text.size())));
      if (mask[i] == '?') {
        if (i < text.size()) out += text[i];
      } else {
        out += mask[i];
      }
    }
    return out;
  };
  const auto split = [](const std::string& name) {
    const auto dot = name.find('.');
    return dot == std::string::npos
               ? std::pair<std::string, std::string>{name, ""}
               : std::pair<std::string, std::string>{name.substr(0, dot), name.substr(dot + 1)};
  };
  const auto [base, extension] = split(source);
  const auto [baseMask, extensionMask] = split(pattern);
  const std::string newBase = part(base, baseMask);
  const std::string newExtension = part(extension, extensionMask);
  return newExtension.empty() ? newBase : newBase + "." + newExtension;
}

enum class CopyResult { kCopied, kAccessDenied, kDiskFull, kFailed };

// Copies the bytes of one file as they are, replacing the target.
CopyResult CopyBytes(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return CopyResult::kFailed;
  std::error_code error;
  if (fs::exists(to, error) &&
      (fs::status(to, error).permissions() & fs::perms::owner_write) == fs::perms::none) {
    return CopyResult::kAccessDenied;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return CopyResult::kAccessDenied;
  out << in.rdbuf();
  out.flush();
  if (!out) {
    out.close();
    fs::remove(to, error);  // a partial copy is not left behind
    return CopyResult::kDiskFull;
  }
  return CopyResult::kCopied;
}

// An entry of a listing with what one stat tells of it, read once for sorting and printing.
struct Listed {
  DosEntry entry;
  std::uintmax_t size = 0;  // 0 for a folder
  std::time_t written = 0;
};

Listed Describe(const DosEntry& entry) {
  Listed listed{entry};
  struct stat info {};
  if (::stat(entry.host.c_str(), &info) == 0) {
    if (!entry.directory) listed.size = static_cast<std::uintmax_t>(info.st_size);
    listed.written = info.st_mtime;
  }
  return listed;
}

// One line of the classic listing: name, extension, size or <DIR>, date and time.
std::string ListingLine(const Listed& listed) {
  const DosEntry& entry = listed.entry;
  const auto dot = entry.name.find('.');
  std::string base = entry.name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
  base.resize(8, ' ');
  extension.resize(3, ' ');
  char size[16];
  if (entry.directory) {
    std::snprintf(size, sizeof size, "%-10s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(listed.size));
  }
  std::tm local{};
  localtime_r(&listed.written, &local);
  char stamp[32];
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour12, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return base + " " + extension + " " + size + " " + stamp;
}

// The order of DIR /O: keys N (name), E (extension), S (size), D (date), G (folders first),
// each reversed by a "-" before it, from every /O switch given. Grouping always comes first,
// so that "/ON /O-G" lists the files by name, then the folders by name.
struct SortKey {
  char key;
  bool reversed;
};

std::vector<SortKey> SortKeys(const std::vector<std::string>& switches) {
  std::vector<SortKey> keys;
  for (const std::string& s : switches) {
    if (s.empty() || s[0] != 'O') continue;
    const std::string spec = s.size() == 1 ? "GN" : s.substr(1);
    bool reversed = false;
    for (char c : spec) {
      if (c == ':') continue;
      if (c == '-') {
        reversed = true;
        continue;
      }
      keys.push_back({c, reversed});
      reversed = false;
    }
  }
  std::stable_partition(keys.begin(), keys.end(), [](const SortKey& k) { return k.key == 'G'; });
  return keys;
}

int Compare(const Listed& x, const Listed& y, char key) {
  const DosEntry& a = x.entry;
  const DosEntry& b = y.entry;
  const auto extensionOf = [](const std::string& name) {
    const auto dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
  };
  switch (key) {
    case 'N':
      return a.name.compare(b.name);
    case 'E':
      return extensionOf(a.name).compare(extensionOf(b.name));
    case 'S':
      return x.size < y.size ? -1 : x.size > y.size ? 1 : 0;
    case 'D':
      return x.written < y.written ? -1 : x.written > y.written ? 1 : 0;
    case 'G':
      return (a.directory == b.directory) ? 0 : a.directory ? -1 : 1;
    default:
      return 0;
  }
}

}  // namespace

void BuiltinShell::Output::line(const std::string& text) {
  if (redirected) {
    lines.push_back(text);
  } else {
    con.PrintText(text, true);
  }
}

std::optional<DosPath> BuiltinShell::resolve(const std::string& name, Wildcards wildcards,
                                             Output& out) {
  try {
    return drives_.resolve(name, wildcards, Site::current());
  } catch (const DosError& e) {
    if (e.number == err::kDeviceUnavailable || e.number == err::kDiskNotReady) {
      out.message(kInvalidDrive);
      return std::nullopt;
    }
    throw;
  }
}

void BuiltinShell::run(Console& con, std::string_view line, const Site&) {
  const CommandLine command = ParseCommandLine(line);
  Output out{con, {}, command.output.has_value()};
  if (command.verb.empty() && !command.output) return;
  if (command.unsupported) {
    out.message(kBadCommand);
    return;
  }
  try {
    if (command.verb == "MD" || command.verb == "MKDIR") {
      makeDirectory(command, out);
    } else if (command.verb == "CD" || command.verb == "CHDIR") {
      changeDirectory(command, out);
    } else if (command.verb.size() == 2 && command.verb[1] == ':') {
      changeDrive(command, out);
    } else if (command.verb == "COPY") {
      copy(command, out);
    } else if (command.verb == "DIR") {
      directory(command, out);
    } else {
      out.message(kBadCommand);
      return;
    }
  } catch (const DosError&) {
    // A name the rules refuse: the interpreter's own complaint, as a bad command would get.
    out.message(command.verb == "MD" || command.verb == "MKDIR"   ? "Unable to create directory"
                : command.verb == "CD" || command.verb == "CHDIR" ? "Invalid directory"
                                                                  : "File not found");
  }
  if (out.redirected && !writeRedirected(command, out)) out.message("File creation error");
}

bool BuiltinShell::writeRedirected(const CommandLine& command, const Output& out) {
  std::optional<DosPath> target;
  try {
    target = drives_.resolve(*command.output, Wildcards::kRefused, Site::current());
  } catch (const DosError&) {
    return false;
  }
  const std::optional<fs::path> host = drives_.hostPathFor(*target);
  std::error_code error;
  if (!host || fs::is_directory(*host, error)) return false;
  std::ofstream file(*host,
                     std::ios::binary | (command.appendOutput ? std::ios::app : std::ios::trunc));
  if (!file) return false;
  for (const std::string& text : out.lines) file << text << "\r\n";
  return static_cast<bool>(file.flush());
}

void BuiltinShell::makeDirectory(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    out.message("Required parameter missing");
    return;
  }
  const std::optional<DosPath> path = resolve(command.arguments[0], Wildcards::kRefused, out);
  if (!path) return;
  const std::optional<fs::path> parent = drives_.findDirectory(path->parent());
  std::error_code error;
  if (path->components.empty() || !parent || drives_.find(*path) ||
      !fs::create_directory(*parent / path->name(), error) || error) {
    out.message("Unable to create directory");
  }
}

void BuiltinShell::changeDirectory(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    DosPath current{drives_.currentDrive(), drives_.currentDirectory(drives_.currentDrive())};
    out.line(current.text());
    return;
  }
  const std::string& argument = command.arguments[0];
  const std::optional<DosPath> path = resolve(argument, Wildcards::kRefused, out);
  if (!path) return;
  if (argument.size() == 2 && argument[1] == ':') {
    // "CD X:" tells that drive's current directory.
    out.line(DosPath{path->drive, drives_.currentDirectory(path->drive)}.text());
    return;
  }
  if (!drives_.findDirectory(*path)) {
    out.message("Invalid directory");
    return;
  }
  drives_.setCurrentDirectory(*path);
}

void BuiltinShell::changeDrive(const CommandLine& command, Output& out) {
  const char letter = command.verb[0];
  if (letter < 'A' || letter > 'Z' || !command.arguments.empty() || !drives_.exists(letter)) {
    out.message(kInvalidDrive);
    return;
  }
  std::error_code error;
  if (!fs::is_directory(drives_.root(letter), error)) {
    out.message(kInvalidDrive);
    return;
  }
  drives_.setCurrentDrive(letter);
}

void BuiltinShell::copy(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    out.message("Required parameter missing");
    return;
  }
  const std::optional<DosPath> source = resolve(command.arguments[0], Wildcards::kAllowed, out);
  if (!source) return;

  // The files to copy: the one named, those the wildcards match, or a folder's files.
  std::vector<DosEntry> files;
  DosPath sourceFolder = source->parent();
  std::string sourcePattern = source->name();
  if (const std::optional<DosEntry> named = drives_.find(*source); named && named->directory) {
    sourceFolder = *source;
    sourcePattern = "*.*";
  }
  for (const DosEntry& entry : drives_.list(sourceFolder)) {
    if (!entry.directory && MatchesDosPattern(entry.name, sourcePattern)) files.push_back(entry);
  }
  if (files.empty()) {
    out.message("File not found - " + source->name());
    out.line(FilesCopied(0));
    return;
  }

  // Where they go: into a folder under their own names, or under a new name.
  DosPath targetFolder{drives_.currentDrive(), drives_.currentDirectory(drives_.currentDrive())};
  std::string targetPattern = "*.*";
  if (command.arguments.size() > 1) {
    const std::optional<DosPath> target = resolve(command.arguments[1], Wildcards::kAllowed, out);
    if (!target) return;
    const std::optional<DosEntry> existing = drives_.find(*target);
    if (target->components.empty() || (existing && existing->directory)) {
      targetFolder = *target;
    } else {
      targetFolder = target->parent();
      targetPattern = target->name();
    }
  }
  const std::optional<fs::path> folder = drives_.findDirectory(targetFolder);
  if (!folder) {
    out.message("Path not found");
    out.line(FilesCopied(0));
    return;
  }

  const bool listNames = HasWildcards(sourcePattern);
  int copied = 0;
  for (const DosEntry& file : files) {
    const std::string name =
        HasWildcards(targetPattern) ? ApplyWildcardName(file.name, targetPattern) : targetPattern;
    DosPath targetPath = targetFolder;
    targetPath.components.push_back(name);
    const std::optional<fs::path> to = drives_.hostPathFor(targetPath);
    if (listNames) out.line(file.name);
    std::error_code error;
    if (to && fs::exists(*to, error) && fs::equivalent(file.host, *to, error)) {
      out.message("File cannot be copied onto itself");
      continue;
    }
    switch (to ? CopyBytes(file.host, *to) : CopyResult::kFailed) {
      case CopyResult::kCopied:
        ++copied;
        break;
      case CopyResult::kAccessDenied:
        out.message("Access denied");
        break;
      case CopyResult::kDiskFull:
        out.message("Insufficient disk space");
        break;
      case CopyResult::kFailed:
        out.message("File creation error");
        break;
    }
  }
  out.line(FilesCopied(copied));
}

void BuiltinShell::directory(const CommandLine& command, Output& out) {
  const std::string spec = command.arguments.empty() ? "*.*" : command.arguments[0];
  const std::optional<DosPath> path = resolve(spec, Wildcards::kAllowed, out);
  if (!path) return;

  DosPath folder = path->parent();
  std::string pattern = path->name();
  if (const std::optional<DosEntry> named = drives_.find(*path);
      path->components.empty() || (named && named->directory)) {
    folder = *path;  // a spec naming a folder lists its contents
    pattern = "*.*";
  } else if (pattern.find('.') == std::string::npos) {
    pattern += ".*";  // a spec without an extension means spec.*
  }
  if (!drives_.findDirectory(folder)) {
    out.message("Path not found");
    return;
  }

  bool bare = false, foldersOnly = false, filesOnly = false;
  for (const std::string& s : command.switches) {
    if (s == "B") bare = true;
    if (s == "AD" || s == "A:D") foldersOnly = true;
    if (s == "A-D" || s == "A:-D") filesOnly = true;
  }
  std::vector<Listed> entries;
  for (const DosEntry& entry : drives_.list(folder)) {
    if (foldersOnly && !entry.directory) continue;
    if (filesOnly && entry.directory) continue;
    if (MatchesDosPattern(entry.name, pattern)) entries.push_back(Describe(entry));
  }
  const std::vector<SortKey> keys = SortKeys(command.switches);
  std::stable_sort(entries.begin(), entries.end(), [&keys](const Listed& a, const Listed& b) {
    for (const SortKey& k : keys) {
      const int order = Compare(a, b, k.key);
      if (order != 0) return k.reversed ? order > 0 : order < 0;
    }
    return false;
  });
  if (entries.empty()) {
    out.message("File not found");
    return;
  }

  if (bare) {
    for (const Listed& listed : entries) out.line(listed.entry.name);
    return;
  }
  out.line("");
  out.line(" Volume in drive " + std::string(1, folder.drive) + " has no label");
  out.line(" Directory of " + folder.text());
  out.line("");
  std::uintmax_t bytes = 0;
  int fileCount = 0;
  for (const Listed& listed : entries) {
    out.line(ListingLine(listed));
    if (!listed.entry.directory) {
      ++fileCount;
      bytes += listed.size;
    }
  }
  char summary[64];
  std::snprintf(summary, sizeof summary, "%9d file(s) %14llu bytes", fileCount,
                static_cast<unsigned long long>(bytes));
  out.line(summary);
}

}  // namespace vox
