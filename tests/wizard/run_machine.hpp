#pragma once

#include <string>
#include <vector>

#include "dos_machine.hpp"
#include "wizard/program.hpp"

namespace vox::test {

// Keys in the order typed: each character of a text is one key (ESC a lone ESC), and extended
// keys by their scan codes.
struct Script {
  std::vector<Key> keys;

  Script() = default;
  Script(const char* text) : Script(std::string(text)) {}
  Script(const std::string& text) {
    for (char c : text) keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  }
  Script(Key key) : keys{key} {}
  friend Script operator+(Script a, const Script& b) {
    a.keys.insert(a.keys.end(), b.keys.begin(), b.keys.end());
    return a;
  }
};

// The whole program over a memory terminal, with drive C: on a scratch folder that holds the
// five product files: what main builds, without a terminal.
struct RunMachine {
  static constexpr const char* kProductFiles[] = {"VOXRUN.EXE", "QSHOW.EXE", "DOCUMENT.TXT",
                                                  "INSTALL.TXT", "REGISTER.TXT"};

  explicit RunMachine(bool interactive = true) : terminal(interactive) {
    for (const char* name : kProductFiles) c.write(name, std::string("stand-in ") + name + "\r\n");
  }

  // A run that wants more keys than the script has stops there, with the screen as it was
  // shown while waiting.
  int run(const Script& script) {
    for (const Key& key : script.keys) {
      // Polling screens show themselves before each key, as they would while a user reads.
      terminal.idle();
      terminal.press(key);
    }
    HostSettings host;
    host.startFolder = c.path();
    try {
      status = RunVoxprep(terminal, clock, host);
      ended = true;
    } catch (const ScriptExhausted&) {
      ended = false;
    }
    return status;
  }

  std::string row(int r, int from = 1, int to = kScreenColumns) const {
    return RowGlyphs(terminal.shown(), r, from, to);
  }

  ScratchFolder c;
  MemoryTerminal terminal;
  FakeClock clock;
  int status = -1;
  bool ended = false;
};

// The bytes of VOXRUN.CFG for these settings, each line ended with CR LF.
inline std::string CfgBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace vox::test
