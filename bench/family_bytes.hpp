#pragma once

// The bytes of the typical run on each family of terminals, side by side: VOXPREP's renderer,
// the curses peer on a pseudo-terminal with the same TERM, and the floor (byte_floor.hpp); both
// streams read back through a model of the family's terminal, cell by cell.
#include <string>
#include <vector>

#include "console/terminal/tty/typical_walk.hpp"

namespace voxbench {

struct FamilyBytes {
  std::string name, term;
  std::size_t oursStart = 0;  // what VOXPREP writes before the first frame
  std::vector<std::size_t> ours, peer, floor;
  std::string oursCheck, peerCheck;  // how the model read the streams back
  double floorSeconds = 0;
};

std::vector<FamilyBytes> MeasureFamilies(const std::string& peer,
                                         const std::vector<vox::test::WalkFrame>& frames);

// The summary table; with `everyStep` each family's steps too.
void ReportFamilies(const std::vector<FamilyBytes>& families,
                    const std::vector<vox::test::WalkFrame>& frames, bool everyStep);

}  // namespace voxbench
