/*
 * Measures how often a waiting program wakes and how much processor time it spends while it waits.
 * IdleScreens replays the recorded keys into VOXPREP on a pseudo-terminal, and before the keys
 * listed in a fixed table it waits for the recorded byte count and then samples one idle spell. It
 * then starts VOXPICK and samples once that program's output goes quiet. IdlePeer samples the
 * curses peer after its first frame mark. Each sample is one MeasureIdle call.
 */
#include "idle_screens.hpp"

#include <map>
#include <thread>

#include "walk_bytes.hpp"

namespace voxbench {
namespace {

using std::chrono::milliseconds;

// The 200 ms pause first lets the work of the last key finish. The result holds the change in
// voluntary switches and in processor time, in milliseconds, over the spell.
Idle MeasureIdle(const std::string& screen, pid_t pid, double seconds) {
  std::this_thread::sleep_for(milliseconds(200));
  const long switches = VoluntarySwitches(pid);
  const double cpu = ProcessorSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return {screen, VoluntarySwitches(pid) - switches, (ProcessorSeconds(pid) - cpu) * 1000};
}

}  // namespace

std::vector<Idle> IdleScreens(const std::string& voxprep, const std::string& voxpick,
                              const Walk& walk, double seconds) {
  // Where the typical run waits, by the number of keys taken.
  const std::map<std::size_t, std::string> waits = {
      {0, "Introduction: a key"},
      {1, "Modem Installation: the port (rotation)"},
      {7, "Modem Installation: initialization string (field)"},
      {11, "colour screen (PollKey loop)"},
      {15, "colour picker (PollKey loop)"},
      {20, "Data Write: installation path (field)"},
      {29, "Data Write: a key"},
      {30, "File Transfer: a key"},
      {31, "Final Message: a key"},
  };
  std::vector<Idle> result;
  {
    Scratch folder;
    OnXterm run({voxprep}, folder.path.string());
    // The frames are counted from the end of the program's start, which the first frame ends.
    std::size_t start = ReadFirstScreen(run, walk.ours[0]);
    // If the first screen is not found, offsets are counted from zero.
    if (start == std::string::npos) start = 0;
    for (std::size_t k = 0; k < walk.keys.size(); ++k) {
      // Waits until the output reaches the length the recording had before key k; for example a
      // start of 300 bytes and oursBy of 5000 means waiting for 5300 bytes.
      const std::size_t want = start + walk.oursBy[k];
      run.readUntil([want](const std::string& out) { return out.size() >= want; }, kPatience);
      // The sample is taken before key k is sent, so the program is at rest waiting for that key.
      if (const auto wait = waits.find(k); wait != waits.end()) {
        result.push_back(MeasureIdle(wait->second, run.pid(), seconds));
      }
      run.send(walk.keys[k]);
    }
    run.wait(kPatience);
  }
  {
    Scratch folder;
    OnXterm run({voxpick}, folder.path.string());
    // VOXPICK has no recording, so its screen counts as drawn once 500 ms pass with no output.
    run.readUntilQuiet(milliseconds(500));
    result.push_back(MeasureIdle("VOXPICK file picker (PollKey loop)", run.pid(), seconds));
  }
  return result;
}

Idle IdlePeer(const std::string& peerProgram, const Walk& walk, double seconds) {
  Scratch folder;
  const std::string file = PeerFile(folder, walk.frames);
  OnXterm run({peerProgram, file, "--keys"}, folder.path.string());
  // One mark means the first frame has been painted and the peer sits in getch.
  run.readUntil([](const std::string& out) { return Marks(out) >= 1; }, kPatience);
  return MeasureIdle("ncurses peer in getch", run.pid(), seconds);
}

}  // namespace voxbench
