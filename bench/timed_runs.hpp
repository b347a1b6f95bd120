#pragma once

// The typical run recorded from the program itself, and the real programs timed through it on
// pseudo-terminals that answer as xterm does: VOXPREP, and the curses peer painting the same
// frames.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "console/terminal/tty/typical_walk.hpp"
#include "pty_process.hpp"

namespace voxbench {

// The TERM of the timed runs, and how long any one of them may take.
inline constexpr const char* kTimedTerm = "xterm-256color";
inline constexpr std::chrono::milliseconds kPatience{10000};

std::vector<std::string> TimedEnvironment();

// A program on a pseudo-terminal that answers its questions as xterm would.
struct OnXterm : PtyProcess {
  OnXterm(const std::vector<std::string>& argv, const std::string& folder);
};

struct Walk {
  std::vector<std::string> keys;
  std::vector<vox::test::WalkFrame> frames;
  std::string start;              // what VOXPREP writes before its first frame
  std::vector<std::string> ours;  // each frame's bytes
  std::vector<std::string> peer;
  // Bytes (after the start) and frames expected once k keys are taken: index k.
  std::vector<std::size_t> oursBy, framesBy;
};

// The frames of the typical run, as VOXPREP and the peer draw them on xterm.
Walk Record(const std::string& peerProgram);

struct Timing {
  std::vector<double> keyMs, startMs, firstByteMs;
  long peakKb = 0;
  std::string fault;
};

// The real VOXPREP through the walk, key by key, each key sent once the screen before it is
// complete; its frames must be those recorded.
void TimeVoxprep(const std::string& voxprep, const Walk& walk, Timing& timing);
// The peer through the same frames, a key for each.
void TimePeer(const std::string& peerProgram, const Walk& walk, Timing& timing);
// One start-up alone: from just before the fork to the last byte of the first screen, which
// is `firstScreen` (its bytes end the output) or, for the peer, its first frame mark.
void TimeStartUp(const std::vector<std::string>& argv, const std::string& firstScreen,
                 Timing& timing);

// Reads until VOXPREP's first frame, `firstScreen`, has come whole; where it starts in the
// output, or npos. What comes before it depends on the terminal's answers, which the benchmark
// does not predict byte for byte.
std::size_t ReadFirstScreen(PtyProcess& run, const std::string& firstScreen);

double Ms(Clock::duration d);

}  // namespace voxbench
