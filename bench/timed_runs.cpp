/*
 * Records a typical walk once, then drives real programs through it on pseudo-terminals whose
 * questions are answered by a model terminal with xterm rules. Record takes each frame's expected
 * bytes from VOXPREP's own renderer and builds running totals of bytes and frames per count of
 * keys taken; it then runs the peer once to capture its frames. TimeVoxprep and TimePeer send one
 * key at a time, wait until the total for that many keys has arrived, and time the wait.
 * TimeStartUp times a launch alone. Every run uses TimedEnvironment and waits at most kPatience at
 * each step.
 */
#include "timed_runs.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "console/terminal/tty/ansi_model.hpp"
#include "program_start.hpp"
#include "walk_bytes.hpp"

namespace voxbench {
namespace {

// The same rules drive the answering terminal in OnXterm and the start-up that Record captures.
vox::test::TerminalRules XtermRules() { return {.name = "xterm", .repeatWide = true}; }

// Lone Escape keys are still sent and waited for, but both timers leave them out of keyMs.
bool IsLoneEsc(const std::string& key) { return key == "\x1b"; }

// Counts all output, so callers add the first frame's offset to a byte total measured after it.
auto HaveBytes(std::size_t count) {
  return [count](const std::string& out) { return out.size() >= count; };
}

// Counts only complete marks, since CutAtMarks drops the text after the last mark.
auto HaveMarks(std::size_t count) {
  return [count](const std::string& out) { return Marks(out) >= count; };
}

}  // namespace

// Both programs get the same fixed TERM, locale and PATH. HOME is passed through only when it is
// set.
std::vector<std::string> TimedEnvironment() {
  std::vector<std::string> env = {std::string("TERM=") + kTimedTerm, "LANG=C.UTF-8",
                                  "PATH=/usr/bin:/bin"};
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

OnXterm::OnXterm(const std::vector<std::string>& argv, const std::string& folder)
    : PtyProcess(argv, folder, TimedEnvironment()) {
  // The lambda holds the shared_ptr, so the model lives as long as the callback. It gets the
  // program's bytes and returns the replies.
  auto terminal = std::make_shared<AnsweringTerminal>(XtermRules());
  answerWith([terminal](std::string_view bytes) { return terminal->feed(bytes); });
}

// Stays npos if readUntil gives up after kPatience. Otherwise it is the offset of the first match
// in everything read so far.
std::size_t ReadFirstScreen(PtyProcess& run, const std::string& firstScreen) {
  std::size_t at = std::string::npos;
  run.readUntil(
      [&](const std::string& out) {
        at = out.find(firstScreen);
        return at != std::string::npos;
      },
      kPatience);
  return at;
}

// For example, 1500 microseconds gives 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Walk Record(const std::string& peerProgram) {
  Walk walk;
  walk.keys = vox::test::TypicalWalkKeys();
  walk.frames = vox::test::TypicalWalkFrames();
  // As the program draws on xterm, which answers before the first frame.
  ProgramStart start = StartOn(kTimedTerm, XtermRules(), Answering::kInTime);
  walk.start = start.bytes;
  for (const auto& frame : walk.frames) walk.ours.push_back(start.renderer.frame(frame.screen));
  // Index k holds the total for frames whose keysTaken is at most k. For example, frames with
  // keysTaken 0, 2 and 2 and sizes 100, 30 and 40 give oursBy 100, 100, 170 and framesBy 1, 1, 3.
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
  OnXterm peer({peerProgram, file}, folder.path.string());
  // Waits for one mark per frame before the output is cut.
  peer.readUntil(HaveMarks(walk.frames.size()), kPatience);
  walk.peer = CutAtMarks(peer.output());
  peer.wait(kPatience);
  return walk;
}

void TimeVoxprep(const std::string& voxprep, const Walk& walk, Timing& timing) {
  std::string expected;
  for (const std::string& bytes : walk.ours) expected += bytes;
  Scratch folder;
  OnXterm run({voxprep}, folder.path.string());
  // The bytes before this offset depend on the terminal's answers. They are checked only at the
  // end.
  const std::size_t start = ReadFirstScreen(run, walk.ours[0]);
  if (start == std::string::npos) {
    timing.fault = "the first screen did not come, or not as recorded";
    return;
  }
  for (std::size_t k = 0; k < walk.keys.size(); ++k) {
    // Sampled just before the last key is sent, while the process is surely still running.
    if (k + 1 == walk.keys.size()) timing.peakKb = std::max(timing.peakKb, PeakMemoryKb(run.pid()));
    const Clock::time_point sent = Clock::now();
    run.send(walk.keys[k]);
    // Totals count from the first frame, hence start + want below.
    const std::size_t want = walk.oursBy[k + 1];
    if (want == walk.oursBy[k]) continue;  // nothing to repaint
    if (!run.readUntil(HaveBytes(start + want), kPatience)) {
      timing.fault = "key " + std::to_string(k) + ": the screen did not come";
      return;
    }
    // Measured from just before the send to the last byte that arrived.
    if (!IsLoneEsc(walk.keys[k])) timing.keyMs.push_back(Ms(run.lastByte() - sent));
  }
  run.wait(kPatience);
  // Both comparisons cover only the recorded length, so bytes after the last frame are not
  // compared.
  if (run.output().compare(0, start, walk.start) != 0) {
    timing.fault = "what it writes before the first frame differs from the recording";
  } else if (run.output().compare(start, expected.size(), expected) != 0) {
    timing.fault = "its bytes differ from the recorded frames";
  }
}

void TimePeer(const std::string& peerProgram, const Walk& walk, Timing& timing) {
  Scratch folder;
  const std::string file = PeerFile(folder, walk.frames);
  // The peer gets an "x" in place of each key that brought a frame. Keys that brought none are not
  // sent.
  OnXterm run({peerProgram, file, "--keys"}, folder.path.string());
  // framesBy[0] is the number of frames shown before any key.
  if (!run.readUntil(HaveMarks(walk.framesBy[0]), kPatience)) {
    timing.fault = "the peer's first screen did not come";
    return;
  }
  for (std::size_t k = 0; k < walk.keys.size(); ++k) {
    if (walk.framesBy[k + 1] == walk.framesBy[k]) continue;  // no frame followed this key
    const Clock::time_point sent = Clock::now();
    run.send("x");
    if (!run.readUntil(HaveMarks(walk.framesBy[k + 1]), kPatience)) {
      timing.fault = "the peer stopped";
      return;
    }
    if (!IsLoneEsc(walk.keys[k])) timing.keyMs.push_back(Ms(run.lastByte() - sent));
  }
  // Memory is sampled after the last frame, before the closing key.
  timing.peakKb = std::max(timing.peakKb, PeakMemoryKb(run.pid()));
  run.send("x");
  run.wait(kPatience);
}

void TimeStartUp(const std::vector<std::string>& argv, const std::string& firstScreen,
                 Timing& timing) {
  Scratch folder;
  OnXterm run(argv, folder.path.string());
  // An empty firstScreen means the peer, whose first screen is its first mark.
  const bool shown = firstScreen.empty() ? run.readUntil(HaveMarks(1), kPatience)
                                         : ReadFirstScreen(run, firstScreen) != std::string::npos;
  if (!shown) return;
  // Both times count from run.started(). A run that shows nothing adds no samples.
  timing.startMs.push_back(Ms(run.lastByte() - run.started()));
  timing.firstByteMs.push_back(Ms(run.firstByte() - run.started()));
}

}  // namespace voxbench
