// VOXPREP against an ncursesw program painting the same frames, measured side by side in one
// run on pseudo-terminals of 80 by 25 cells:
// - the frames of the typical run are recorded from the program itself; VOXPREP's renderer
//   and the curses peer (one refresh a frame) both draw them for the same TERM, and both byte
//   streams are read back through a terminal model, cell by cell;
// - the real VOXPREP then runs the same keys, its output checked byte for byte against the
//   recording, for key -> repaint latency, start-up and peak memory, against the peer;
// - on each screen where it waits, its voluntary context switches and processor time over an
//   idle spell, and the same for VOXPICK's file picker and the peer.
//   voxprep_side_by_side VOXPREP VOXPICK PEER [--idle SECONDS] [--rounds N]
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/cp437.hpp"
#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/repeat_probe.hpp"
#include "console/terminal/tty/terminfo.hpp"
#include "console/terminal/tty/typical_walk.hpp"
#include "family_bytes.hpp"
#include "peer_frames.hpp"
#include "pty_process.hpp"
#include "walk_bytes.hpp"

namespace {

using std::chrono::milliseconds;
using voxbench::Clock;
using voxbench::CutAtMarks;
using voxbench::Marks;
using voxbench::PeerFile;
using voxbench::PtyProcess;
using voxbench::Scratch;
using voxbench::ScreenName;

constexpr const char* kTerm = "xterm-256color";
constexpr milliseconds kPatience{10000};

struct Options {
  std::string voxprep, voxpick, peer;
  double idleSeconds = 10;
  int rounds = 5;
  bool bytesOnly = false;  // the families' bytes, without the timings
  bool everyStep = false;  // each family's steps in the report
};

std::vector<std::string> Environment() {
  std::vector<std::string> env = {std::string("TERM=") + kTerm, "LANG=C.UTF-8",
                                  "PATH=/usr/bin:/bin"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

// A model of xterm, which repeats glyphs of several bytes.
vox::test::AnsiModel Xterm() {
  vox::test::TerminalRules rules;
  rules.repeatWide = true;
  return vox::test::AnsiModel(vox::kScreenColumns, vox::kScreenRows, rules);
}

// A program on a pseudo-terminal that answers its questions as xterm would.
struct OnXterm : PtyProcess {
  OnXterm(const std::vector<std::string>& argv, const std::string& folder)
      : PtyProcess(argv, folder, Environment()) {
    auto terminal = std::make_shared<vox::test::AnsiModel>(Xterm());
    answerWith([terminal](std::string_view bytes) {
      terminal->feed(bytes);
      return terminal->takeAnswers();
    });
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Replays frames' bytes into a model of xterm; the first frame that does not show right.
std::string CheckThroughModel(const std::vector<vox::test::WalkFrame>& frames,
                              const std::vector<std::string>& bytes) {
  vox::test::AnsiModel model = Xterm();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    model.feed(bytes[i]);
    if (const auto wrong = DifferenceFrom(model, frames[i].screen)) {
      return "frame " + std::to_string(i) + ", " + *wrong;
    }
    if (!model.faults().empty()) return "frame " + std::to_string(i) + ": " + model.faults()[0];
  }
  return "every cell of every frame";
}

struct Walk {
  std::vector<std::string> keys;
  std::vector<vox::test::WalkFrame> frames;
  std::vector<std::string> ours;  // each frame's bytes; the first with what comes before it
  std::vector<std::string> peer;
  // Bytes and frames expected once k keys are taken: index k.
  std::vector<std::size_t> oursBy, framesBy;
};

Walk Record(const Options& options) {
  Walk walk;
  walk.keys = vox::test::TypicalWalkKeys();
  {
    Scratch folder;
    walk.frames = vox::test::RecordWalk(walk.keys, folder.path);
  }
  // As the program draws on xterm: the repeat probe before the first frame, whose answer it
  // reads while it waits after that frame.
  vox::Renderer renderer(vox::FeaturesFor(kTerm, vox::ReadTerminfo(kTerm, vox::TerminfoFolders())));
  std::string before = renderer.begin();
  if (renderer.features().repeatListed) before += vox::RepeatProbe();
  vox::test::AnsiModel xterm = Xterm();
  xterm.feed(before);
  std::string answers = xterm.takeAnswers();
  vox::RepeatAnswer answer;
  answer.take(answers);
  for (const auto& frame : walk.frames) {
    walk.ours.push_back(before + renderer.frame(frame.screen));
    before.clear();
    renderer.learnRepeat(answer);
  }
  walk.oursBy.assign(walk.keys.size() + 1, 0);
  walk.framesBy.assign(walk.keys.size() + 1, 0);
  for (std::size_t i = 0; i < walk.frames.size(); ++i) {
    for (std::size_t k = static_cast<std::size_t>(walk.frames[i].keysTaken); k <= walk.keys.size();
         ++k) {
      walk.oursBy[k] += walk.ours[i].size();
      walk.framesBy[k] += 1;
    }
  }

  Scratch folder;
  const std::string file = PeerFile(folder, walk.frames);
  OnXterm peer({options.peer, file}, folder.path.string());
  peer.readUntil([&](const std::string& out) { return Marks(out) >= walk.frames.size(); },
                 kPatience);
  walk.peer = CutAtMarks(peer.output());
  peer.wait(kPatience);
  return walk;
}

struct Timing {
  std::vector<double> keyMs, startMs;
  long peakKb = 0;
  std::string fault;
};

bool IsLoneEsc(const std::string& key) { return key == "\x1b"; }

// The real VOXPREP through the walk, key by key, each key sent once the screen before it is
// complete; its bytes must be those recorded.
void TimeVoxprep(const Options& options, const Walk& walk, Timing& timing) {
  std::string expected;
  for (const std::string& bytes : walk.ours) expected += bytes;
  Scratch folder;
  OnXterm run({options.voxprep}, folder.path.string());
  auto have = [&](std::size_t count) {
    return [count](const std::string& out) { return out.size() >= count; };
  };
  if (!run.readUntil(have(walk.oursBy[0]), kPatience)) {
    timing.fault = "the first screen did not come";
    return;
  }
  for (std::size_t k = 0; k < walk.keys.size(); ++k) {
    if (k + 1 == walk.keys.size())
      timing.peakKb = std::max(timing.peakKb, voxbench::PeakMemoryKb(run.pid()));
    const Clock::time_point sent = Clock::now();
    run.send(walk.keys[k]);
    const std::size_t want = walk.oursBy[k + 1];
    if (want == walk.oursBy[k]) continue;  // nothing to repaint
    if (!run.readUntil(have(want), kPatience)) {
      timing.fault = "key " + std::to_string(k) + ": the screen did not come";
      return;
    }
    if (!IsLoneEsc(walk.keys[k])) timing.keyMs.push_back(Ms(run.lastByte() - sent));
  }
  run.wait(kPatience);
  if (run.output().compare(0, expected.size(), expected) != 0) {
    timing.fault = "its bytes differ from the recorded frames";
  }
}

void TimePeer(const Options& options, const Walk& walk, Timing& timing) {
  Scratch folder;
  const std::string file = PeerFile(folder, walk.frames);
  OnXterm run({options.peer, file, "--keys"}, folder.path.string());
  auto marks = [](std::size_t count) {
    return [count](const std::string& out) { return Marks(out) >= count; };
  };
  if (!run.readUntil(marks(walk.framesBy[0]), kPatience)) {
    timing.fault = "the peer's first screen did not come";
    return;
  }
  for (std::size_t k = 0; k < walk.keys.size(); ++k) {
    if (walk.framesBy[k + 1] == walk.framesBy[k]) continue;  // no frame followed this key
    const Clock::time_point sent = Clock::now();
    run.send("x");
    if (!run.readUntil(marks(walk.framesBy[k + 1]), kPatience)) {
      timing.fault = "the peer stopped";
      return;
    }
    if (!IsLoneEsc(walk.keys[k])) timing.keyMs.push_back(Ms(run.lastByte() - sent));
  }
  timing.peakKb = std::max(timing.peakKb, voxbench::PeakMemoryKb(run.pid()));
  run.send("x");
  run.wait(kPatience);
}

// One start-up alone: from just before the fork to the last byte of the first screen.
void TimeStartUp(const std::vector<std::string>& argv, std::size_t firstScreenBytes, bool byMark,
                 Timing& timing) {
  Scratch folder;
  OnXterm run(argv, folder.path.string());
  const bool shown = run.readUntil(
      [&](const std::string& out) {
        return byMark ? Marks(out) >= 1 : out.size() >= firstScreenBytes;
      },
      kPatience);
  if (shown) timing.startMs.push_back(Ms(run.lastByte() - run.started()));
}

struct Idle {
  std::string screen;
  long switches;
  double cpuMs;
};

Idle MeasureIdle(const std::string& screen, pid_t pid, double seconds) {
  std::this_thread::sleep_for(milliseconds(200));
  const long switches = voxbench::VoluntarySwitches(pid);
  const double cpu = voxbench::ProcessorSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return {screen, voxbench::VoluntarySwitches(pid) - switches,
          (voxbench::ProcessorSeconds(pid) - cpu) * 1000};
}

std::vector<Idle> IdleScreens(const Options& options, const Walk& walk) {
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
    OnXterm run({options.voxprep}, folder.path.string());
    for (std::size_t k = 0; k < walk.keys.size(); ++k) {
      const std::size_t want = walk.oursBy[k];
      run.readUntil([want](const std::string& out) { return out.size() >= want; }, kPatience);
      if (const auto wait = waits.find(k); wait != waits.end()) {
        result.push_back(MeasureIdle(wait->second, run.pid(), options.idleSeconds));
      }
      run.send(walk.keys[k]);
    }
    run.wait(kPatience);
  }
  {
    Scratch folder;
    OnXterm run({options.voxpick}, folder.path.string());
    run.readUntilQuiet(milliseconds(500));
    result.push_back(
        MeasureIdle("VOXPICK file picker (PollKey loop)", run.pid(), options.idleSeconds));
  }
  return result;
}

Idle IdlePeer(const Options& options, const Walk& walk) {
  Scratch folder;
  const std::string file = PeerFile(folder, walk.frames);
  OnXterm run({options.peer, file, "--keys"}, folder.path.string());
  run.readUntil([](const std::string& out) { return Marks(out) >= 1; }, kPatience);
  return MeasureIdle("ncurses peer in getch", run.pid(), options.idleSeconds);
}

std::string Machine() {
  std::string cpu = "unknown processor";
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) {
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname name{};
  uname(&name);
#ifdef __clang__
  const std::string compiler = "clang ";
#else
  const std::string compiler = "GCC ";
#endif
  return cpu + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " + name.sysname +
         " " + name.release + ", built by " + compiler + __VERSION__;
}

std::string Ratio(double ours, double theirs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", theirs > 0 ? ours / theirs : 0.0);
  return text;
}

std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void Row(const std::string& figure, const std::string& ours, const std::string& theirs,
         const std::string& ratio) {
  std::printf("| %s | %s | %s | %s |\n", figure.c_str(), ours.c_str(), theirs.c_str(),
              ratio.c_str());
}

void BytesRow(const std::string& figure, std::size_t ours, std::size_t theirs) {
  Row(figure, Grouped(ours), Grouped(theirs),
      Ratio(static_cast<double>(ours), static_cast<double>(theirs)));
}

std::string MsText(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

std::string PeerVersion(const Options& options) {
  std::string command = options.peer + " --version";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "ncurses";
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string version = read ? line : "ncurses";
  if (!version.empty() && version.back() == '\n') version.pop_back();
  return version;
}

void Report(const Options& options, const Walk& walk, const Timing& ours, const Timing& peer,
            const std::vector<Idle>& idle, const Idle& peerIdle) {
  std::printf("Machine: %s\n", Machine().c_str());
  std::printf("Peer: %s, one refresh a frame. TERM=%s, 80x25 pseudo-terminals.\n",
              PeerVersion(options).c_str(), kTerm);
  std::printf("Typical run: %zu keys, %zu frames.\n", walk.keys.size(), walk.frames.size());
  std::printf("Read back through the terminal model: VOXPREP %s; ncurses %s.\n",
              CheckThroughModel(walk.frames, walk.ours).c_str(),
              CheckThroughModel(walk.frames, walk.peer).c_str());
  if (!ours.fault.empty()) std::printf("VOXPREP run: %s\n", ours.fault.c_str());
  if (!peer.fault.empty()) std::printf("peer run: %s\n", peer.fault.c_str());
  std::printf("\n| figure | VOXPREP | ncurses | ratio |\n|---|---|---|---|\n");
  std::size_t oursTotal = 0, peerTotal = 0;
  for (std::size_t i = 0; i < walk.frames.size(); ++i) {
    oursTotal += walk.ours[i].size();
    peerTotal += i < walk.peer.size() ? walk.peer[i].size() : 0;
  }
  BytesRow("bytes, whole run", oursTotal, peerTotal);
  BytesRow("first screen", walk.ours[0].size(), walk.peer.empty() ? 0 : walk.peer[0].size());
  double worst = 0;
  for (std::size_t i = 1; i < walk.frames.size() && i < walk.peer.size(); ++i) {
    // A new screen: every screen of the run opens over the whole of the last one.
    const std::string before = ScreenName(walk.frames[i - 1].screen);
    const std::string after = ScreenName(walk.frames[i].screen);
    if (before == after) continue;
    BytesRow(before + " -> " + after, walk.ours[i].size(), walk.peer[i].size());
    worst = std::max(
        worst, static_cast<double>(walk.ours[i].size()) / static_cast<double>(walk.peer[i].size()));
  }
  Row("largest ratio of a whole-screen change", "", "", Ratio(worst, 1));
  // The first character typed into the installation path, and the next.
  for (std::size_t i = 1; i < walk.frames.size() && i < walk.peer.size(); ++i) {
    if (walk.frames[i].keysTaken == 22)
      BytesRow("a typed character", walk.ours[i].size(), walk.peer[i].size());
  }
  const double oursKey = Median(ours.keyMs), peerKey = Median(peer.keyMs);
  Row("key -> repaint, median of " + std::to_string(ours.keyMs.size()), MsText(oursKey),
      MsText(peerKey), Ratio(oursKey, peerKey));
  const double oursStart = Median(ours.startMs), peerStart = Median(peer.startMs);
  Row("exec -> first screen, median of " + std::to_string(ours.startMs.size()), MsText(oursStart),
      MsText(peerStart), Ratio(oursStart, peerStart));
  Row("peak memory (VmHWM)", Grouped(static_cast<std::size_t>(ours.peakKb)) + " kB",
      Grouped(static_cast<std::size_t>(peer.peakKb)) + " kB",
      Ratio(static_cast<double>(ours.peakKb), static_cast<double>(peer.peakKb)));

  std::printf("\nIdle for %g s on each waiting screen:\n\n", options.idleSeconds);
  std::printf("| waiting screen | voluntary context switches | processor time |\n|---|---|---|\n");
  for (const Idle& spell : idle) {
    std::printf("| %s | %ld | %.0f ms |\n", spell.screen.c_str(), spell.switches, spell.cpuMs);
  }
  std::printf("| %s | %ld | %.0f ms |\n", peerIdle.screen.c_str(), peerIdle.switches,
              peerIdle.cpuMs);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--idle" && i + 1 < argc) {
      options.idleSeconds = std::atof(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--bytes-only") {
      options.bytesOnly = true;
    } else if (arg == "--every-step") {
      options.everyStep = true;
    } else {
      positional.push_back(std::filesystem::absolute(arg).string());
    }
  }
  if (positional.size() != 3) {
    std::fprintf(
        stderr,
        "usage: voxprep_side_by_side VOXPREP VOXPICK PEER [--idle S] [--rounds N] [--bytes-only]\n"
        "                            [--every-step]\n");
    return 2;
  }
  options.voxprep = positional[0];
  options.voxpick = positional[1];
  options.peer = positional[2];

  const Walk walk = Record(options);
  const std::vector<voxbench::FamilyBytes> families =
      voxbench::MeasureFamilies(options.peer, walk.frames);
  if (options.bytesOnly) {
    voxbench::ReportFamilies(families, walk.frames, options.everyStep);
    return 0;
  }
  Timing ours, peer;
  for (int round = 0; round < options.rounds; ++round) {
    TimeVoxprep(options, walk, ours);
    TimePeer(options, walk, peer);
  }
  // Start-ups in turns, so that both meet the same load; the peer's file holds one frame.
  Scratch peerFolder;
  const std::string peerFile = PeerFile(peerFolder, {walk.frames[0]});
  for (int i = 0; i < 10 * options.rounds; ++i) {
    TimeStartUp({options.voxprep}, walk.ours[0].size(), false, ours);
    TimeStartUp({options.peer, peerFile, "--keys"}, 0, true, peer);
  }
  const std::vector<Idle> idle = IdleScreens(options, walk);
  const Idle peerIdle = IdlePeer(options, walk);
  Report(options, walk, ours, peer, idle, peerIdle);
  voxbench::ReportFamilies(families, walk.frames, options.everyStep);
  return ours.fault.empty() && peer.fault.empty() ? 0 : 1;
}
