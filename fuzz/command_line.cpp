// Command lines for the built-in interpreter, one a line of the input, run on drive C: in a
// folder of its own. Beside it, and reachable only through links from inside it, lie a file
// and a folder that nothing may touch: whatever the lines say, nothing outside the drive's
// folder appears, changes or goes, and no line fails other than as the interpreter says.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/services/host_services.hpp"
#include "console/terminal/memory_terminal.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vox;
  using namespace vox::fuzz;
  constexpr int kMostLines = 8;
  ConfinedDrive drive;
  const auto before = drive.outside();
  {
    MemoryTerminal terminal;
    test::FakeClock clock;
    HostSettings host;
    host.startFolder = drive.drive;
    HostServices services(terminal, clock, host);
    services.con.SetTextWindow(1, 25);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < kMostLines && !rest.empty(); ++n) {
      const std::size_t end = rest.find('\n');
      const std::string line(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      try {
        RunCommand(services.con, *services.shell, line);
      } catch (const DosError& error) {
        Check(error.number == err::kIllegalFunctionCall && line.size() > kMaxCommandLine,
              "the line \"" + line + "\" failed with error " + std::to_string(error.number));
      }
    }
  }
  Check(drive.outside() == before, "something outside the drive's folder changed");
  return 0;
}
