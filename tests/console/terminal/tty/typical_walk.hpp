#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/screen/screen.hpp"

namespace vox::test {

// One screen the program showed, and how many keys it had taken by then.
struct WalkFrame {
  Screen screen;
  int keysTaken = 0;
};

// The typical run of the wizard, key by key as a terminal sends each key: ENTER at the
// Introduction, COM2 and the defaults on Modem Installation and Miscellaneous, an element's
// colours changed on the colour screen, C:\COMMS at Data Write, a key at each of the last
// three screens.
std::vector<std::string> TypicalWalkKeys();

// Stand-ins for the five product files, so that the installation has something to copy.
void WriteProductStandIns(const std::filesystem::path& folder);

// Runs the wizard with drive C: on `folder` and records every screen it shows on its
// terminal, in order, with an idle moment before each key as when a person types.
std::vector<WalkFrame> RecordWalk(const std::vector<std::string>& keys,
                                  const std::filesystem::path& folder);

// The typical run's frames, recorded once for the whole process in a scratch folder of its own.
const std::vector<WalkFrame>& TypicalWalkFrames();

}  // namespace vox::test
