// Any bytes as a file read on a channel with ReadLine, ReadItem and AtEndOfFile. A loop that
// reads until AtEndOfFile says the end has come ends cleanly on every file, within one read
// a byte; a read after it is error 62. Nothing read holds a byte 0 or a Ctrl+Z, and no line
// holds a carriage return. Read by lines only, the lines are those of a plain model: the data
// before the first Ctrl+Z, bytes 0 dropped, cut at each CR (with the LF after it), the last
// line kept when it is not empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/services/host_services.hpp"
#include "console/terminal/memory_terminal.hpp"
#include "fuzz_support.hpp"

namespace vox::fuzz {
namespace {

std::vector<std::string> ModelLines(std::string_view bytes) {
  std::string data;
  for (char c : bytes.substr(0, bytes.find('\x1a'))) {
    if (c != '\0') data += c;
  }
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r') {
      line += data[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int ErrorOf(Channels& channels, bool item) {
  try {
    item ? channels.ReadItem(6) : channels.ReadLine(6);
  } catch (const DosError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace
}  // namespace vox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  if (size < 1) return 0;
  // Bit i of the first byte (cycling) says whether read i is ReadItem; 0 reads lines only.
  const std::uint8_t pattern = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  test::ScratchFolder folder;
  folder.write("DATA.TXT", std::string(bytes));
  MemoryTerminal terminal;
  test::FakeClock clock;
  HostSettings host;
  host.startFolder = folder.path();
  HostServices services(terminal, clock, host);
  Channels& channels = services.channels;
  channels.OpenTextFile("DATA.TXT", 6, OpenMode::kInput);

  std::vector<std::string> lines;
  std::size_t reads = 0;
  try {
    while (!channels.AtEndOfFile(6)) {
      Check(reads <= bytes.size(), "more reads than bytes");
      const bool item = ((pattern >> (reads % 8)) & 1) != 0;
      const std::string got = item ? channels.ReadItem(6) : channels.ReadLine(6);
      Check(got.find_first_of(std::string("\0\x1a", 2)) == std::string::npos,
            "a read delivered a byte 0 or a Ctrl+Z");
      Check(item || got.find('\r') == std::string::npos, "a line holds a carriage return");
      lines.push_back(got);
      ++reads;
    }
  } catch (const DosError& error) {
    Fail("read " + std::to_string(reads + 1) + " failed with error " +
         std::to_string(error.number) + " before AtEndOfFile said the end had come");
  }
  Check(channels.AtEndOfFile(6), "AtEndOfFile changed its mind");
  Check(ErrorOf(channels, false) == err::kInputPastEnd, "ReadLine at the end is not error 62");
  Check(ErrorOf(channels, true) == err::kInputPastEnd, "ReadItem at the end is not error 62");
  if (pattern == 0) Check(lines == ModelLines(bytes), "the lines differ from the model's");
  channels.CloseAll();
  return 0;
}
