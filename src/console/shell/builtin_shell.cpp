/*
 * Carries out one command line: it is parsed, any output file is made, the verb picks a handler,
 * and the lines the handler gave are then written into that file. Output decides per line between
 * the screen and the collected lines, while messages always reach the screen. DOS errors become
 * classic messages in two places: a bad drive in resolve, and any other DosError by verb in
 * runCommand. COPY gathers the matching files, names each through the target pattern and copies it
 * with CopyFile, reporting each failure and going on; DIR leaves selection and layout to
 * SelectForListing and ListingLines.
 */
#include "console/shell/builtin_shell.hpp"

#include <algorithm>
#include <cstdio>

#include "console/dos/copy_file.hpp"
#include "console/shell/dir_listing.hpp"

namespace vox {
namespace {

constexpr const char* kBadCommand = "Bad command or file name";
constexpr const char* kInvalidDrive = "Invalid drive specification";

// %9d right-aligns the count in nine columns: 3 gives "        3 file(s) copied".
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
      // The min keeps substr from starting past the text's end, which would throw; a mask longer
      // than the text then adds nothing.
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
    // Split at the first dot: A.B.C has base A and extension B.C.
    const auto dot = name.find('.');
    return dot == std::string::npos
               ? std::pair<std::string, std::string>{name, ""}
               : std::pair<std::string, std::string>{name.substr(0, dot), name.substr(dot + 1)};
  };
  const auto [base, extension] = split(source);
  const auto [baseMask, extensionMask] = split(pattern);
  const std::string newBase = part(base, baseMask);
  const std::string newExtension = part(extension, extensionMask);
  // No extension means no dot: README under "*.*" stays README.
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

// A failure to make or write the target.
CopyResult WriteFailure(const DosFault& fault) {
  switch (fault.number) {
    case err::kDiskFull:
      return CopyResult::kDiskFull;
    case err::kDeviceFault:
    case err::kDeviceIoError:
      return CopyResult::kWriteFault;
    case err::kPathFileAccessError:
    case err::kPermissionDenied:
      return CopyResult::kAccessDenied;
    // Any other fault while making or writing the target counts as a creation error.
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
  // The failing step picks the message: an open failure by its fault number, a read failure always
  // as a read fault, a write failure through WriteFailure.
  switch (failure->step) {
    case CopyFailure::Step::kOpenSource:
      switch (failure->fault.number) {
        case err::kFileNotFound:  // gone since it was listed
          return CopyResult::kSourceGone;
        case err::kTooManyFiles:
          return CopyResult::kTooManyFiles;
        case err::kDeviceIoError:
        case err::kDiskNotReady:
        case err::kDiskMediaError:
          return CopyResult::kReadFault;
        default:
          // Any other failure to open the source is reported as access denied.
          return CopyResult::kAccessDenied;
      }
    case CopyFailure::Step::kReadSource:
      return CopyResult::kReadFault;
    case CopyFailure::Step::kWriteTarget:
      break;
  }
  return WriteFailure(failure->fault);
}

}  // namespace

void BuiltinShell::Output::line(const std::string& text) {
  // Collected lines reach the file only through closeRedirection, after the command.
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
    // Only a drive that is unavailable or not ready is answered here; any other error goes on to
    // runCommand's message for the verb.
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
  // A blank line does nothing, but "> FILE" with no verb still makes the empty file.
  if (command.verb.empty() && !command.output) return;
  // The output file is made before the command runs, as the classic interpreter does: it
  // exists, empty, even when the command turns out to be one it cannot run.
  std::optional<Redirection> redirection;
  if (command.output) {
    redirection = openRedirection(command);
    // The command is not run when its output file cannot be made.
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
  // The file is written even after a failed command, holding whatever lines it gave, maybe none.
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
    // Any name the rules refuse, wildcards included, ends in the caller's "File creation error".
    target = drives_.resolve(*command.output, Wildcards::kRefused, Site::current());
  } catch (const DosError&) {
    return std::nullopt;
  }
  DosResult<Replacement> file =
      drives_.folder(target.drive).replace(target.components, command.appendOutput);
  if (!file) return std::nullopt;
  return Redirection{std::move(file.value)};
}

bool BuiltinShell::closeRedirection(Redirection& redirection, const Output& out) {
  std::string bytes;
  // Every line ends in CR LF.
  for (const std::string& text : out.lines) bytes += text + "\r\n";
  // On a failure the old file stays as it was.
  return !redirection.file.write(bytes.data(), bytes.size()) && !redirection.file.commit();
}

void BuiltinShell::makeDirectory(const CommandLine& command, Output& out) {
  if (command.arguments.empty()) {
    out.message("Required parameter missing");
    return;
  }
  const std::optional<DosPath> path = resolve(command.arguments[0], Wildcards::kRefused, out);
  if (!path) return;
  // A drive root, with no components, is refused; makeDirectory reports a failure by a true value.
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
  // This is tested on the typed text and before the folder test, so it changes nothing.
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
  // Only upper-case letters are taken, a drive change takes no arguments, and the drive must be
  // ready.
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
  // A source naming a folder copies every file in it, as if "folder\*.*" had been typed.
  if (drives_.isDirectory(*source)) {
    sourceFolder = *source;
    sourcePattern = "*.*";
  }
  std::vector<DosEntry> files;
  for (const DosEntry& entry : drives_.list(sourceFolder).value) {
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
    // A drive root, a name ending in a separator or an existing folder receives the files under
    // their own names; otherwise the last component is the new name or its pattern.
    if (target->components.empty() || EndsInSeparator(argument) || drives_.isDirectory(*target)) {
      targetFolder = *target;
    } else {
      targetFolder = target->parent();
      targetPattern = target->name();
    }
  }
  // A target folder that does not exist, such as a missing one named with a trailing separator,
  // stops the command before any copy.
  if (!drives_.isDirectory(targetFolder)) {
    out.message("Path not found");
    out.line(FilesCopied(0));
    return;
  }

  // Names are printed whenever the source pattern has wildcards, a folder source included, since
  // it became "*.*".
  const bool listNames = HasWildcards(sourcePattern);
  int copied = 0;
  for (const DosEntry& file : files) {
    // A target pattern without wildcards is used as the name for every file.
    const std::string name =
        HasWildcards(targetPattern) ? ApplyWildcardName(file.name, targetPattern) : targetPattern;
    DosPath from = sourceFolder;
    from.components.push_back(file.name);
    DosPath to = targetFolder;
    to.components.push_back(name);
    if (listNames) out.line(file.name);
    // The entries are compared by id rather than by name, so a target that is the same entry as
    // its source is skipped with a message.
    if (const std::optional<DosEntry> existing = drives_.find(to);
        existing && existing->id == file.id) {
      out.message("File cannot be copied onto itself");
      continue;
    }
    // A failed file prints its message and the loop goes on to the next.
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
  // The count covers only the files copied, whatever failed.
  out.line(FilesCopied(copied));
}

void BuiltinShell::directory(const CommandLine& command, Output& out) {
  // No argument lists everything in the current folder.
  const std::string spec = command.arguments.empty() ? "*.*" : command.arguments[0];
  const std::optional<DosPath> path = resolve(spec, Wildcards::kAllowed, out);
  if (!path) return;

  DosPath folder = path->parent();
  std::string pattern = path->name();
  // Empty components mean a drive root, listed like a folder.
  if (path->components.empty() || drives_.isDirectory(*path)) {
    folder = *path;  // a spec naming a folder lists its contents
    pattern = "*.*";
  } else if (pattern.find('.') == std::string::npos) {
    pattern += ".*";  // a spec without an extension means spec.*
  }
  const DosResult<std::vector<DosEntry>> listed = drives_.list(folder);
  // A folder that cannot be listed gives this message instead of an empty listing.
  if (!listed) {
    out.message("Path not found");
    return;
  }
  const std::vector<DosEntry> entries = SelectForListing(listed.value, pattern, command.switches);
  if (entries.empty()) {
    out.message("File not found");
    return;
  }
  const bool bare =
      std::find(command.switches.begin(), command.switches.end(), "B") != command.switches.end();
  for (const std::string& text : ListingLines(folder, entries, bare)) out.line(text);
}

}  // namespace vox
