// The whole program fed any keys on a memory terminal, with drive C: a folder of its own that
// holds the five product files: every run ends (by its keys, or when they run out) with
// status 0, nothing outside the drive's folder changes, and every VOXRUN.CFG it writes holds
// exactly its 30 lines, whatever was typed into the fields.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/fatal_error.hpp"
#include "console/terminal/memory_terminal.hpp"
#include "fuzz_support.hpp"
#include "wizard/program.hpp"

namespace vox::fuzz {
namespace {

constexpr std::size_t kMostKeys = 600;
constexpr const char* kProductFiles[] = {"VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT", "INSTALL.TXT",
                                         "REGISTER.TXT"};

void CheckConfigurationFiles(const std::filesystem::path& drive) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(drive, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().filename() != "VOXRUN.CFG" || !it->is_regular_file(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    int lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++lines;
        ++i;
      } else {
        Check(c != '\r' && c != '\n' && c != '\x1a', "a line break or Ctrl+Z inside a line");
      }
    }
    Check(lines == 30 && text.size() >= 2 && text.substr(text.size() - 2) == "\r\n",
          "VOXRUN.CFG does not hold 30 lines but " + std::to_string(lines));
  }
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  ConfinedDrive drive;
  for (const char* name : kProductFiles) drive.outer.write(std::string("C/") + name, name);
  const auto before = drive.outside();

  // Each byte is a key; a byte 0 makes the next one an extended key's scan code.
  MemoryTerminal terminal;
  std::size_t keys = 0;
  for (std::size_t i = 0; i < size && keys < kMostKeys; ++i, ++keys) {
    terminal.idle();  // polling screens show themselves before each key, as for a user
    if (data[i] == 0 && i + 1 < size) {
      terminal.pressExtended(data[++i]);
    } else {
      terminal.press(Key::Char(data[i]));
    }
  }
  test::FakeClock clock;
  HostSettings host;
  host.startFolder = drive.drive;
  try {
    // A run ends with 0, or after a fatal report with the number of an error it knows.
    const int status = RunVoxprep(terminal, clock, host);
    Check(status == 0 || ErrorMessage(status) != "Unprintable error",
          "a run ended with a status that is no error number");
  } catch (const ScriptExhausted&) {
    // The keys ran out: the run stops where it waited.
  }
  Check(drive.outside() == before, "something outside the drive's folder changed");
  CheckConfigurationFiles(drive.drive);
  return 0;
}
