/*
 * Walks the environment and sends each entry, split at its first '=', to the checker its name
 * calls for: drive mappings, COMSPEC or ESCDELAY. Entries without '=' and other names are skipped.
 * The first refusal ends the walk, so when several settings are bad, the environment's order
 * decides which one is named.
 */
#include "console/services/settings_check.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/screen/ascii.hpp"
#include "console/terminal/child_process.hpp"
#include "console/terminal/esc_delay.hpp"

namespace vox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDrivePrefix = "VOXPREP_DRIVE_";
// The whole entry, name and value, heads the message.
std::string Refusal(std::string_view entry, std::string_view why) {
  return WithoutControls(entry) + ": " + std::string(why);
}

// A relative value is taken from the start folder, as HostSettings::FromProcess does for COMSPEC.
fs::path FromStart(const fs::path& startFolder, std::string_view value) {
  const fs::path path{std::string(value)};
  return path.is_absolute() ? path : startFolder / path;
}

std::optional<std::string> CheckDrive(std::string_view entry, std::string_view name,
                                      std::string_view value, const fs::path& startFolder,
                                      HostFiles& files) {
  // Exactly one ASCII letter of either case: VOXPREP_DRIVE_ alone or VOXPREP_DRIVE_AB is refused.
  const bool letter = name.size() == 1 &&
                      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (!letter) return Refusal(entry, "not a drive letter (VOXPREP_DRIVE_A to VOXPREP_DRIVE_Z)");
  if (value.empty()) return Refusal(entry, "names no folder");
  const DosResult<UniqueFd> folder = files.openFolder(FromStart(startFolder, value));
  if (!folder) {
    // ENOTDIR means something is there but it is no folder; a missing folder, or one this user
    // cannot open, gets the host's error text.
    if (folder.fault.hostErrno == ENOTDIR) return Refusal(entry, "not a folder");
    return Refusal(
        entry, std::string("the folder cannot be used: ") + std::strerror(folder.fault.hostErrno));
  }
  return std::nullopt;
}

// The interpreter is started by its path, with no search: it must be a file this user may run.
std::optional<std::string> CheckInterpreter(std::string_view entry, std::string_view value,
                                            const fs::path& startFolder) {
  if (value.empty()) return std::nullopt;  // an empty COMSPEC is as good as none
  const fs::path program = FromStart(startFolder, value);
  if (const auto why = ChildProcess::WhyNotStartable(program.string())) {
    if (why->noProgramFile) return Refusal(entry, "the interpreter is not a program file");
    return Refusal(entry,
                   std::string("the interpreter cannot be run: ") + std::strerror(why->hostErrno));
  }
  return std::nullopt;
}

std::optional<std::string> CheckEscDelay(std::string_view entry, std::string_view value) {
  if (!EscDelayMs(value)) return Refusal(entry, "not a number of milliseconds (0 to 10000)");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RefusedSetting(char** environment, const fs::path& startFolder,
                                          HostFiles& files) {
  // A null environment, or one with no entries, gives nothing.
  for (char** it = environment; it && *it; ++it) {
    const std::string_view entry = *it;
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, equals);
    const std::string_view value = entry.substr(equals + 1);
    std::optional<std::string> refusal;
    // Names are compared exactly, so a lower-case voxprep_drive_a or comspec is not checked.
    if (name.starts_with(kDrivePrefix)) {
      refusal = CheckDrive(entry, name.substr(kDrivePrefix.size()), value, startFolder, files);
    } else if (name == "COMSPEC") {
      refusal = CheckInterpreter(entry, value, startFolder);
    } else if (name == "ESCDELAY") {
      refusal = CheckEscDelay(entry, value);
    }
    if (refusal) return refusal;
  }
  return std::nullopt;
}

std::optional<std::string> RefusedSetting(char** environment, const fs::path& startFolder) {
  // The folders are opened through the host's own files for this one check.
  PosixFiles files;
  return RefusedSetting(environment, startFolder, files);
}

}  // namespace vox
