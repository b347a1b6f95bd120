#pragma once

// Wake-ups and processor time while the programs wait for a key: VOXPREP on each screen of the
// typical run where it waits, VOXPICK's file picker, and the curses peer in getch.
#include <string>
#include <vector>

#include "timed_runs.hpp"

namespace voxbench {

struct Idle {
  std::string screen;
  long switches;
  double cpuMs;
};

std::vector<Idle> IdleScreens(const std::string& voxprep, const std::string& voxpick,
                              const Walk& walk, double seconds);
Idle IdlePeer(const std::string& peerProgram, const Walk& walk, double seconds);

}  // namespace voxbench
