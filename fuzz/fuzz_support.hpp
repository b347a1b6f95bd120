#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <tuple>

#include "dos_machine.hpp"

namespace vox::fuzz {

// A fuzz target's verdict on an input it must not accept: says why, then stops the run so
// that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz property broken: %s\n", why.c_str());
  std::abort();
}

inline void Check(bool holds, const std::string& why) {
  if (!holds) Fail(why);
}

// What a folder holds, below it, as names with their kind, size and time: enough to see that
// something appeared, vanished or changed. `skip` (relative) is left out.
inline std::map<std::string, std::tuple<int, std::uintmax_t, long long>> Snapshot(
    const std::filesystem::path& folder, const std::string& skip = "") {
  namespace fs = std::filesystem;
  std::map<std::string, std::tuple<int, std::uintmax_t, long long>> seen;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (!skip.empty() && (name == skip || name.rfind(skip + "/", 0) == 0)) {
      if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = it->symlink_status(error);
    const std::uintmax_t size = fs::is_regular_file(status) ? it->file_size(error) : 0;
    const long long written = it->last_write_time(error).time_since_epoch().count();
    seen[name] = {static_cast<int>(status.type()), size, fs::is_symlink(status) ? 0 : written};
    if (fs::is_symlink(status)) it.disable_recursion_pending();
  }
  return seen;
}

// A drive on a folder of its own inside a scratch folder, beside things it must never reach:
// a file and a folder outside, and links in the drive that lead to them. The process works in
// the scratch folder too, so that a write relative to the process's own folder is seen.
struct ConfinedDrive {
 private:
  std::filesystem::path before_ = std::filesystem::current_path();

 public:
  test::ScratchFolder outer;
  std::filesystem::path drive = outer / "C";

  ConfinedDrive() {
    namespace fs = std::filesystem;
    outer.write("OUTSIDE.TXT", "outside\r\n");
    outer.write("OUT/KEEP.TXT", "outside\r\n");
    outer.write("C/VOXRUN.EXE", "MZ stand-in\r\n");
    outer.write("C/DOCUMENT.TXT", "document\r\n");
    outer.write("C/SUB/INNER.TXT", "inner\r\n");
    std::error_code error;
    fs::create_symlink(outer / "OUTSIDE.TXT", drive / "LINKOUT.TXT", error);
    fs::create_symlink(outer / "OUT", drive / "LINKDIR", error);
    fs::create_symlink(outer / "MISSING.TXT", drive / "DANGLE.TXT", error);
    fs::current_path(outer.path(), error);
  }
  ~ConfinedDrive() {
    std::error_code error;
    std::filesystem::current_path(before_, error);
  }
  ConfinedDrive(const ConfinedDrive&) = delete;
  ConfinedDrive& operator=(const ConfinedDrive&) = delete;

  // Everything outside the drive's folder.
  auto outside() const { return Snapshot(outer.path(), "C"); }
};

}  // namespace vox::fuzz
