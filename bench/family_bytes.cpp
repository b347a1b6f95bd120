/*
 * Measures, for each terminal family in a fixed table, the bytes that three drawers spend on the
 * same recorded frames: VOXPREP's renderer started as on that family's TERM, the byte floor for
 * the features that renderer ended up with, and the curses peer run on a pseudo-terminal with that
 * TERM. MeasureFamilies runs Measure once per table entry, in table order, and ReportFamilies
 * turns the results into a summary table, a list of steps below the floor and, on request, a table
 * per step. The per-step vectors ours, peer and floor are indexed by frame. VOXPREP's start-up
 * bytes are kept apart in oursStart and are added only at step 0, and only where VOXPREP is set
 * against the peer.
 */
#include "family_bytes.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "byte_floor.hpp"
#include "console/terminal/tty/ansi_model.hpp"
#include "console/terminal/tty/families.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/terminfo.hpp"
#include "program_start.hpp"
#include "pty_process.hpp"
#include "walk_bytes.hpp"

namespace voxbench {
namespace {

using vox::test::TerminalRules;
using vox::test::WalkFrame;

// The families of the report: how VOXPREP sees each (its TERM, and when the terminal answers
// its questions) and how it behaves (the model's rules).
struct Family {
  const char* name;
  const char* term;
  TerminalRules rules;
  // Decides whether StartOn's answers reach the renderer before the first frame, after it, or not
  // at all.
  Answering answering;
};

// The first four rows share TERM xterm-256color and differ only in rules or in answering, so
// comparing those rows separates the effect of REP from the effect of query timing.
const Family kFamilies[] = {
    {"xterm, answers queries, REP",
     "xterm-256color",
     {.name = "xterm", .repeatWide = true},
     Answering::kInTime},
    {"xterm, the answers after the first screen (a link slower than the wait)",
     "xterm-256color",
     {.name = "xterm", .repeatWide = true},
     Answering::kLate},
    {"xterm-256color, REP of one-byte glyphs only (tmux-like)",
     "xterm-256color",
     {.name = "xterm repeating one-byte glyphs", .repeatWide = false},
     Answering::kInTime},
    {"xterm-256color, never answers",
     "xterm-256color",
     {.name = "xterm", .repeatWide = true},
     Answering::kNever},
    // The multiplexers and the Linux console behave as the terminal model's families do.
    {"TERM=tmux-256color", "tmux-256color", vox::test::RulesOf("tmux-256color"),
     Answering::kInTime},
    {"TERM=screen (eight colours)", "screen", vox::test::RulesOf("screen"), Answering::kInTime},
    {"TERM=linux", "linux", vox::test::RulesOf("linux"), Answering::kInTime},
};

// Bounds both the wait for the peer's frame marks and the wait for it to exit, so a stalled peer
// costs at most twice this.
constexpr std::chrono::milliseconds kPatience{20000};

FamilyBytes Measure(const Family& family, const std::string& peerProgram,
                    const std::vector<WalkFrame>& frames) {
  FamilyBytes result;
  result.name = family.name;
  result.term = family.term;

  // As the program draws: its questions, and the frames with what their answers told.
  ProgramStart start = StartOn(family.term, family.rules, family.answering);
  // Frames are drawn in order through one renderer, which keeps state from frame to frame.
  // start.late holds answers only for Answering::kLate, so that family's renderer changes its
  // output from the second frame on, as a slow link would make it.
  std::vector<std::string> ours;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ours.push_back(start.renderer.frame(frames[i].screen));
    if (i == 0) Learn(start.renderer, start.late);
  }
  // The start bytes are counted apart so that the floor, which sees only frames, is compared with
  // frames alone.
  result.oursStart = start.bytes.size();
  for (const std::string& bytes : ours) result.ours.push_back(bytes.size());
  // The model gets the start bytes first, so the questions and input modes are read back as well
  // as the frames.
  result.oursCheck = CheckThroughModel(family.rules, frames, start.bytes, ours);

  // The floor, with what the terminal was found to have.
  const auto began = std::chrono::steady_clock::now();
  // features() is read after the loop, so for the late family the floor already has what was
  // learnt at frame 0.
  const ByteFloor floor(FloorTerminalFor(start.renderer.features()), vox::kScreenColumns,
                        vox::kScreenRows);
  // The glass begins unknown, so the first step pays for the whole screen.
  ByteFloor::Glass glass = floor.unknown();
  for (const WalkFrame& frame : frames) {
    std::vector<vox::Cell> cells;
    // Cells are gathered row by row, with rows and columns counted from 1, in the order step
    // expects.
    for (int r = 1; r <= vox::kScreenRows; ++r) {
      for (int c = 1; c <= vox::kScreenColumns; ++c) cells.push_back(frame.screen.at(r, c));
    }
    result.floor.push_back(floor.step(glass, cells));
  }
  result.floorSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  // The peer, one refresh a frame, on a pseudo-terminal with the family's TERM.
  Scratch folder;
  const std::string file = PeerFile(folder, frames);
  // Only these three variables reach the peer, so its terminal handling depends on the family's
  // TERM and nothing else inherited.
  std::vector<std::string> environment = {std::string("TERM=") + family.term, "LANG=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  PtyProcess peer({peerProgram, file}, folder.path.string(), environment);
  // If the peer stalls, readUntil gives up after kPatience and CutAtMarks yields only the frames
  // that arrived.
  peer.readUntil([&](const std::string& out) { return Marks(out) >= frames.size(); }, kPatience);
  const std::vector<std::string> peerFrames = CutAtMarks(peer.output());
  peer.wait(kPatience);
  for (const std::string& bytes : peerFrames) result.peer.push_back(bytes.size());
  // The peer's set-up goes out with its first refresh, so it has no separate start bytes.
  result.peerCheck = CheckThroughModel(family.rules, frames, "", peerFrames);
  return result;
}

// A zero denominator prints 0.00 instead of dividing; for example ours 3 and theirs 2 give "1.50".
std::string Ratio(double ours, double theirs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", theirs > 0 ? ours / theirs : 0.0);
  return text;
}

double Sum(const std::vector<std::size_t>& values) {
  double sum = 0;
  for (std::size_t v : values) sum += static_cast<double>(v);
  return sum;
}

// The frames that open a new screen (the first one too): whole-screen changes.
std::vector<std::size_t> WholeScreenChanges(const std::vector<WalkFrame>& frames) {
  std::vector<std::size_t> steps = {0};
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (ScreenName(frames[i - 1].screen) != ScreenName(frames[i].screen)) steps.push_back(i);
  }
  return steps;
}

// Gives either "first screen (A)", "A -> B" at a change of screen, or "B, after key 5" within one
// screen.
std::string StepName(const std::vector<WalkFrame>& frames, std::size_t i) {
  if (i == 0) return "first screen (" + ScreenName(frames[0].screen) + ")";
  const std::string before = ScreenName(frames[i - 1].screen);
  const std::string after = ScreenName(frames[i].screen);
  if (before != after) return before + " -> " + after;
  return after + ", after key " + std::to_string(frames[i].keysTaken);
}

}  // namespace

std::vector<FamilyBytes> MeasureFamilies(const std::string& peer,
                                         const std::vector<WalkFrame>& frames) {
  std::vector<FamilyBytes> results;
  for (const Family& family : kFamilies) results.push_back(Measure(family, peer, frames));
  return results;
}

void ReportFamilies(const std::vector<FamilyBytes>& families, const std::vector<WalkFrame>& frames,
                    bool everyStep) {
  // Only these steps compete for the worst whole-screen ratio.
  const std::vector<std::size_t> whole = WholeScreenChanges(frames);
  std::printf(
      "\nBytes of the typical run on each family of terminals. Set against ncurses, VOXPREP's "
      "first step\nholds what it writes before the first frame (as ncurses's holds its own "
      "set-up); set against\nthe floor, the frames alone.\n\n");
  std::printf(
      "| terminal | whole wizard x ncurses | floor x ncurses | whole wizard x floor | worst "
      "whole-screen change x floor | steps above ncurses |\n|---|---|---|---|---|---|\n");
  for (const FamilyBytes& f : families) {
    const double ours = Sum(f.ours), peer = Sum(f.peer), floor = Sum(f.floor);
    double worst = 0;
    std::size_t worstStep = 0;
    for (std::size_t i : whole) {
      // Frame bytes alone are set against the floor; oursStart is left out here. For example 4000
      // bytes over a floor of 2000 gives 2.00.
      const double ratio = static_cast<double>(f.ours[i]) / static_cast<double>(f.floor[i]);
      if (ratio > worst) worst = ratio, worstStep = i;
    }
    int above = 0;
    for (std::size_t i = 0; i < f.ours.size() && i < f.peer.size(); ++i) {
      // The comparison is a bool added as 0 or 1; step 0 counts the start bytes, since the peer's
      // set-up lies inside its first frame.
      above += f.ours[i] + (i == 0 ? f.oursStart : 0) > f.peer[i];
    }
    // The first ratio includes oursStart because it is set against the peer; the third does not
    // because it is set against the floor.
    std::printf("| %s | %s | %s | %s | %s (%s) | %d |\n", f.name.c_str(),
                Ratio(ours + static_cast<double>(f.oursStart), peer).c_str(),
                Ratio(floor, peer).c_str(), Ratio(ours, floor).c_str(), Ratio(worst, 1).c_str(),
                StepName(frames, worstStep).c_str(), above);
  }
  std::printf("\n");
  for (const FamilyBytes& f : families) {
    std::printf("%s (TERM=%s): VOXPREP %s; ncurses %s; the floor in %.1f s.\n", f.name.c_str(),
                f.term.c_str(), f.oursCheck.c_str(), f.peerCheck.c_str(), f.floorSeconds);
    // Steps are compared only up to the shorter of ours and peer, in case the peer delivered fewer
    // frames.
    for (std::size_t i = 0; i < f.ours.size() && i < f.peer.size(); ++i) {
      // A stream that comes in under the floor at any step is listed by step.
      if (f.ours[i] < f.floor[i] || f.peer[i] < f.floor[i]) {
        std::printf("  below the floor at step %zu: VOXPREP %zu, ncurses %zu, floor %zu\n", i,
                    f.ours[i], f.peer[i], f.floor[i]);
      }
    }
  }
  if (!everyStep) return;
  for (const FamilyBytes& f : families) {
    std::printf(
        "\n%s: every step\n\n| step | VOXPREP | ncurses | floor | x floor | x ncurses |\n"
        "|---|---|---|---|---|---|\n",
        f.name.c_str());
    for (std::size_t i = 0; i < f.ours.size() && i < f.peer.size(); ++i) {
      // At step 0 the start bytes are included for the ncurses ratio, while the floor ratio still
      // uses the frame bytes alone.
      const std::size_t ours = f.ours[i] + (i == 0 ? f.oursStart : 0);
      std::printf("| %s | %zu | %zu | %zu | %s | %s |\n", StepName(frames, i).c_str(), ours,
                  f.peer[i], f.floor[i],
                  Ratio(static_cast<double>(f.ours[i]), static_cast<double>(f.floor[i])).c_str(),
                  Ratio(static_cast<double>(ours), static_cast<double>(f.peer[i])).c_str());
    }
  }
}

}  // namespace voxbench
