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
#include <string>
#include <vector>

#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/typical_walk.hpp"
#include "family_bytes.hpp"
#include "idle_screens.hpp"
#include "timed_runs.hpp"
#include "walk_bytes.hpp"

namespace {

using voxbench::CheckThroughModel;
using voxbench::Idle;
using voxbench::PeerFile;
using voxbench::Scratch;
using voxbench::ScreenName;
using voxbench::Timing;
using voxbench::Walk;

struct Options {
  std::string voxprep, voxpick, peer;
  double idleSeconds = 10;
  int rounds = 5;
  bool bytesOnly = false;  // the families' bytes, without the timings
  bool everyStep = false;  // each family's steps in the report
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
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
              PeerVersion(options).c_str(), voxbench::kTimedTerm);
  std::printf("Typical run: %zu keys, %zu frames.\n", walk.keys.size(), walk.frames.size());
  std::printf(
      "Read back through the terminal model: VOXPREP %s; ncurses %s.\n",
      CheckThroughModel({.name = "xterm", .repeatWide = true}, walk.frames, walk.start, walk.ours)
          .c_str(),
      CheckThroughModel({.name = "xterm", .repeatWide = true}, walk.frames, "", walk.peer).c_str());
  if (!ours.fault.empty()) std::printf("VOXPREP run: %s\n", ours.fault.c_str());
  if (!peer.fault.empty()) std::printf("peer run: %s\n", peer.fault.c_str());
  std::printf("\n| figure | VOXPREP | ncurses | ratio |\n|---|---|---|---|\n");
  std::size_t oursTotal = 0, peerTotal = 0;
  for (std::size_t i = 0; i < walk.frames.size(); ++i) {
    oursTotal += walk.ours[i].size() + (i == 0 ? walk.start.size() : 0);
    peerTotal += i < walk.peer.size() ? walk.peer[i].size() : 0;
  }
  BytesRow("bytes, whole run", oursTotal, peerTotal);
  BytesRow("first screen, with what comes before it", walk.start.size() + walk.ours[0].size(),
           walk.peer.empty() ? 0 : walk.peer[0].size());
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
  const double oursFirst = Median(ours.firstByteMs), peerFirst = Median(peer.firstByteMs);
  Row("exec -> first byte written", MsText(oursFirst), MsText(peerFirst),
      Ratio(oursFirst, peerFirst));
  Row("peak memory (VmHWM)", Grouped(static_cast<std::size_t>(ours.peakKb)) + " kB",
      Grouped(static_cast<std::size_t>(peer.peakKb)) + " kB",
      Ratio(static_cast<double>(ours.peakKb), static_cast<double>(peer.peakKb)));

  if (idle.empty()) return;  // the timed runs went wrong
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

  const Walk walk = voxbench::Record(options.peer);
  const std::vector<voxbench::FamilyBytes> families =
      voxbench::MeasureFamilies(options.peer, walk.frames);
  if (options.bytesOnly) {
    voxbench::ReportFamilies(families, walk.frames, options.everyStep);
    return 0;
  }
  Timing ours, peer;
  for (int round = 0; round < options.rounds; ++round) {
    voxbench::TimeVoxprep(options.voxprep, walk, ours);
    voxbench::TimePeer(options.peer, walk, peer);
    // A run that went wrong would go wrong again, each wait to its end.
    if (!ours.fault.empty() || !peer.fault.empty()) {
      Report(options, walk, ours, peer, {}, {});
      return 1;
    }
  }
  // Start-ups in turns, so that both meet the same load; the peer's file holds one frame.
  Scratch peerFolder;
  const std::string peerFile = PeerFile(peerFolder, {walk.frames[0]});
  for (int i = 0; i < 10 * options.rounds; ++i) {
    voxbench::TimeStartUp({options.voxprep}, walk.ours[0], ours);
    voxbench::TimeStartUp({options.peer, peerFile, "--keys"}, "", peer);
  }
  const std::vector<Idle> idle =
      voxbench::IdleScreens(options.voxprep, options.voxpick, walk, options.idleSeconds);
  const Idle peerIdle = voxbench::IdlePeer(options.peer, walk, options.idleSeconds);
  Report(options, walk, ours, peer, idle, peerIdle);
  voxbench::ReportFamilies(families, walk.frames, options.everyStep);
  return ours.fault.empty() && peer.fault.empty() ? 0 : 1;
}
