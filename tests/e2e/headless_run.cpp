// Runs VOXPREP over a memory terminal and prints the last screen it showed as text: glyphs,
// then attributes. The end-to-end tests compare a real terminal's view with this for the same
// keys, which reach it through the same key decoder as in a terminal.
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "console/memory_terminal.hpp"
#include "console/screen_text.hpp"
#include "console/tty/key_decoder.hpp"
#include "wizard/program.hpp"

int main() {
  const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
  vox::KeyDecoder decoder(vox::KeyProfile::kXterm, 0);
  std::vector<vox::Key> keys;
  decoder.feed(bytes, 0, keys);
  decoder.flush(keys);

  vox::MemoryTerminal terminal;
  for (const vox::Key& key : keys) terminal.press(key);
  vox::SystemClock clock;
  try {
    vox::RunVoxprep(terminal, clock, vox::HostSettings::FromProcess());
  } catch (const vox::ScriptExhausted&) {
    // The keys ran out: the screen is what the program showed while it waited.
  }
  std::cout << vox::ScreenText(terminal.shown());
  return 0;
}
