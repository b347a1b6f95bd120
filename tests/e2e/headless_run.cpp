// Runs VOXPREP over a memory terminal and prints the last screen it showed as text: glyphs,
// then attributes. The end-to-end tests compare a real terminal's view with this for the same
// keys, which reach it through the same key decoder as in a terminal. Standard input holds one
// key a line, as the bytes a terminal sends for it in hexadecimal.
#include <iostream>
#include <string>
#include <vector>

#include "console/pictures/screen_text.hpp"
#include "console/terminal/memory_terminal.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "wizard/program.hpp"

int main() {
  vox::MemoryTerminal terminal;
  for (std::string line; std::getline(std::cin, line);) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    vox::KeyDecoder decoder(vox::KeyProfile::kXterm, 0);
    std::vector<vox::Key> keys;
    decoder.feed(bytes, 0, keys);
    decoder.flush(keys);
    for (const vox::Key& key : keys) {
      terminal.idle();  // a polling screen shows itself before each key, as in a terminal
      terminal.press(key);
    }
  }
  vox::SystemClock clock;
  try {
    vox::RunVoxprep(terminal, clock, vox::HostSettings::FromProcess());
  } catch (const vox::ScriptExhausted&) {
    // The keys ran out: the screen is what the program showed while it waited.
  }
  std::cout << vox::ScreenText(terminal.shown());
  return 0;
}
