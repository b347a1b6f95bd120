#include "console/shell/builtin_shell.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace vox {
namespace {

constexpr const char* kBadCommand = "Bad command or file name";
constexpr const char* kInvalidDrive = "Invalid drive specification";

std::string FilesCopied(int count) {
  char text[32];
  std::snprintf(text, sizeof text, "%9d file(s) copied", count);
  return text;
}

bool EndsInSeparator(std::string_view name) {
  return !name.empty() && (name.back() == '\\' || name.back() == '/');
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

// What one copy came to; each failure has the classic interpreter's message.
enum class CopyResult {
  kCopied,
  kAccessDenied,
  kDiskFull,
  kReadFault,
  kWriteFault,
  kCreationError,
  kSourceGone,
  kTooManyFiles
};

// A failure to make or write the target, by what the file layer makes of its errno.
CopyResult WriteFailure(int hostErrno) {
  switch (DosErrorOf(hostErrno, HostCall::kWrite)) {
    case err::kDiskFull:
      return CopyResult::kDiskFull;
    case err::kDeviceFault:
    case err::kDeviceIoError:
      return CopyResult::kWriteFault;
    case err::kPathFileAccessError:
    case err::kPermissionDenied:
      return CopyResult::kAccessDenied;
    default:
      return CopyResult::kCreationError;
  }
}

// A signal that ends the program stops a copy between two of its parts, so that a large file
// cannot hold the end back; the target then stays as it was.
CopyResult CopyBytes(Console& con, Drives& drives, const DosPath& from, const DosPath& to) {
  const std::optional<CopyFailure> failure =
      CopyFile(drives.folder(from.drive), from.components, drives.folder(to.drive), to.components,
               [&con] { con.EndIfAsked(); });
  if (!failure) return CopyResult::kCopied;
  switch (failure->step) {
    case CopyFailure::Step::kOpenSource:
      switch (failure->error) {
        case ENOENT:  // gone since it was listed
          return CopyResult::kSourceGone;
        case EMFILE:
        case ENFILE:
          return CopyResult::kTooManyFiles;
        case EIO:
        case ENXIO:
          return CopyResult::kReadFault;
        default:
          return CopyResult::kAccessDenied;
      }
    case CopyFailure::Step::kReadSource:
      return CopyResult::kReadFault;
    case CopyFailure::Step::kWriteTarget:
      break;
  }
  return WriteFailure(failure->error);
}

// One line of the classic listing: name, extension, size or <DIR>, date and time.
std::string ListingLine(const DosEntry& entry) {
  const auto dot = entry.name.find('.');
  std::string base = entry.name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : entry.name.substr(dot + 1);
  base.resize(8, ' ');
  extension.resize(3, ' ');
  char size[16];
  if (entry.directory) {
    std::snprintf(size, sizeof size, "%-10s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(entry.size));
  }
  std::tm local{};
  localtime_r(&entry.written, &local);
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

int Compare(const DosEntry& a, const DosEntry& b, char key) {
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
      return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    case 'D':
      return a.written < b.written ? -1 : a.written > b.written ? 1 : 0;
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
  // The output file is made before the command runs, as the classic interpreter does: it
  // exists, empty, even when the command turns out to be one it cannot run.
  std::optional<Redirection> redirection;
  if (command.output) {
    redirection = openRedirection(command);
    if (!redirection) {
      out.message("File creation error");
      return;
    }
  }
  if (command.unsupported) {
    out.message(kBadCommand);
  } else {
    runCommand(command, out);
  }
  if (redirection && !closeRedirection(*redirection, out)) out.message("File creation error");
}

void BuiltinShell::runCommand(const CommandLine& command, Output& out) {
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
    } else if (!command.verb.empty()) {
      out.message(kBadCommand);
    }
  } catch (const DosError&) {
    // A name the rules refuse: the interpreter's own complaint, as a bad command would get.
    out.message(command.verb == "MD" || command.verb == "MKDIR"   ? "Unable to create directory"
                : command.verb == "CD" || command.verb == "CHDIR" ? "Invalid directory"
                                                                  : "File not found");
  }
}

std::optional<BuiltinShell::Redirection> BuiltinShell::openRedirection(const CommandLine& command) {
  DosPath target;
  try {
    target = drives_.resolve(*command.output, Wildcards::kRefused, Site::current());
  } catch (const DosError&) {
    return std::nullopt;
  }
  HostResult<Replacement> file =
      drives_.folder(target.drive).replace(target.components, command.appendOutput);
  if (!file) return std::nullopt;
  return Redirection{std::move(file.value)};
}

bool BuiltinShell::closeRedirection(Redirection& redirection, const Output& out) {
  std::string bytes;
  for (const std::string& text : out.lines) bytes += text + "\r\n";
  // On a failure the old file stays as it was.
  return redirection.file.write(bytes.data(), bytes.size()) == 0 && redirection.file.commit() == 0;
}

void BuiltinShell::makeDirectory(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    out.message("Required parameter missing");
    return;
  }
  const std::optional<DosPath> path = resolve(command.arguments[0], Wildcards::kRefused, out);
  if (!path) return;
  if (path->components.empty() || drives_.folder(path->drive).makeDirectory(path->components)) {
    out.message("Unable to create directory");
  }
}

void BuiltinShell::changeDirectory(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    out.line(drives_.currentPath().text());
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
  if (!drives_.isDirectory(*path)) {
    out.message("Invalid directory");
    return;
  }
  drives_.setCurrentDirectory(*path);
}

void BuiltinShell::changeDrive(const CommandLine& command, Output& out) {
  const char letter = command.verb[0];
  if (letter < 'A' || letter > 'Z' || !command.arguments.empty() || !drives_.ready(letter)) {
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
  DosPath sourceFolder = source->parent();
  std::string sourcePattern = source->name();
  if (drives_.isDirectory(*source)) {
    sourceFolder = *source;
    sourcePattern = "*.*";
  }
  std::vector<DosEntry> files;
  for (const DosEntry& entry : drives_.list(sourceFolder).value_or(std::vector<DosEntry>{})) {
    if (!entry.directory && MatchesDosPattern(entry.name, sourcePattern)) files.push_back(entry);
  }
  if (files.empty()) {
    out.message("File not found - " + source->name());
    out.line(FilesCopied(0));
    return;
  }

  // Where they go: into a folder under their own names, or under a new name. A target that
  // ends in a separator names a folder, which must exist.
  DosPath targetFolder = drives_.currentPath();
  std::string targetPattern = "*.*";
  if (command.arguments.size() > 1) {
    const std::string& argument = command.arguments[1];
    const std::optional<DosPath> target = resolve(argument, Wildcards::kAllowed, out);
    if (!target) return;
    if (target->components.empty() || EndsInSeparator(argument) || drives_.isDirectory(*target)) {
      targetFolder = *target;
    } else {
      targetFolder = target->parent();
      targetPattern = target->name();
    }
  }
  if (!drives_.isDirectory(targetFolder)) {
    out.message("Path not found");
    out.line(FilesCopied(0));
    return;
  }

  const bool listNames = HasWildcards(sourcePattern);
  int copied = 0;
  for (const DosEntry& file : files) {
    const std::string name =
        HasWildcards(targetPattern) ? ApplyWildcardName(file.name, targetPattern) : targetPattern;
    DosPath from = sourceFolder;
    from.components.push_back(file.name);
    DosPath to = targetFolder;
    to.components.push_back(name);
    if (listNames) out.line(file.name);
    if (const std::optional<DosEntry> existing = drives_.find(to);
        existing && existing->id == file.id) {
      out.message("File cannot be copied onto itself");
      continue;
    }
    switch (CopyBytes(out.con, drives_, from, to)) {
      case CopyResult::kCopied:
        ++copied;
        break;
      case CopyResult::kAccessDenied:
        out.message("Access denied");
        break;
      case CopyResult::kDiskFull:
        out.message("Insufficient disk space");
        break;
      case CopyResult::kReadFault:
        out.message(std::string("Read fault error reading drive ") + from.drive);
        break;
      case CopyResult::kWriteFault:
        out.message(std::string("Write fault error writing drive ") + to.drive);
        break;
      case CopyResult::kCreationError:
        out.message("File creation error");
        break;
      case CopyResult::kSourceGone:
        out.message("File not found - " + file.name);
        break;
      case CopyResult::kTooManyFiles:
        out.message("Too many open files");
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
  if (path->components.empty() || drives_.isDirectory(*path)) {
    folder = *path;  // a spec naming a folder lists its contents
    pattern = "*.*";
  } else if (pattern.find('.') == std::string::npos) {
    pattern += ".*";  // a spec without an extension means spec.*
  }
  const std::optional<std::vector<DosEntry>> listed = drives_.list(folder);
  if (!listed) {
    out.message("Path not found");
    return;
  }

  bool bare = false, foldersOnly = false, filesOnly = false;
  for (const std::string& s : command.switches) {
    if (s == "B") bare = true;
    if (s == "AD" || s == "A:D") foldersOnly = true;
    if (s == "A-D" || s == "A:-D") filesOnly = true;
  }
  std::vector<DosEntry> entries;
  for (const DosEntry& entry : *listed) {
    if (foldersOnly && !entry.directory) continue;
    if (filesOnly && entry.directory) continue;
    if (MatchesDosPattern(entry.name, pattern)) entries.push_back(entry);
  }
  const std::vector<SortKey> keys = SortKeys(command.switches);
  std::stable_sort(entries.begin(), entries.end(), [&keys](const DosEntry& a, const DosEntry& b) {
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
    for (const DosEntry& entry : entries) out.line(entry.name);
    return;
  }
  out.line("");
  out.line(" Volume in drive " + std::string(1, folder.drive) + " has no label");
  out.line(" Directory of " + folder.text());
  out.line("");
  std::uintmax_t bytes = 0;
  int fileCount = 0;
  for (const DosEntry& entry : entries) {
    out.line(ListingLine(entry));
    if (!entry.directory) {
      ++fileCount;
      bytes += entry.size;
    }
  }
  char summary[64];
  std::snprintf(summary, sizeof summary, "%9d file(s) %14llu bytes", fileCount,
                static_cast<unsigned long long>(bytes));
  out.line(summary);
}

}  // namespace vox
