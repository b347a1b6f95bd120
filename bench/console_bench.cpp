// How much the console costs where it matters: drawing a whole screen through the printing
// rules, the bytes and time of a frame sent to the terminal, and decoding keys.
//   cmake -B build-bench -DVOXPREP_BENCH=ON && cmake --build build-bench &&
//   build-bench/bench/voxprep_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "console/console.hpp"
#include "console/terminal/memory_terminal.hpp"
#include "console/terminal/tty/key_decoder.hpp"
#include "console/terminal/tty/renderer.hpp"
#include "console/terminal/tty/typical_walk.hpp"
#include "panelkit/frame.hpp"
#include "wizard/wizard.hpp"

namespace {

struct Bench {
  vox::MemoryTerminal terminal;
  vox::SystemClock clock;
  vox::Console con{terminal, clock};
};

// The backdrop and a framed window: what opening every wizard screen costs.
void OpenScreenDrawing(benchmark::State& state) {
  Bench b;
  b.con.SetTextWindow(1, 25);
  for (auto _ : state) {
    b.con.SetColor(9, 1);
    vox::FillBackdrop(b.con);
    b.con.SetColor(0, 4);
    std::string style = "3";
    vox::DrawFrame(b.con, 3, 10, 20, 70, style, 1);
    benchmark::DoNotOptimize(b.con.screen().at(10, 10));
  }
}
BENCHMARK(OpenScreenDrawing);

// A full repaint of a screen, as at start and after a resize.
void FullRepaint(benchmark::State& state) {
  Bench b;
  b.con.SetTextWindow(1, 25);
  b.con.SetColor(9, 1);
  vox::FillBackdrop(b.con);
  vox::Renderer renderer{vox::TerminalFeatures{}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    bytes = renderer.frame(b.con.screen()).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FullRepaint);

// The first screen of a run on xterm: the backdrop and a framed window drawn from nothing.
void FirstScreenOnXterm(benchmark::State& state) {
  Bench b;
  b.con.SetTextWindow(1, 25);
  b.con.SetColor(9, 1);
  vox::FillBackdrop(b.con);
  b.con.SetColor(0, 4);
  std::string style = "3";
  vox::DrawFrame(b.con, 3, 10, 20, 70, style, 1);
  vox::Renderer renderer{vox::family::kXterm};
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    bytes = renderer.frame(b.con.screen()).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FirstScreenOnXterm);

// The first frame of the typical run, the Introduction, as start-up pays for it: planned by
// a renderer that has drawn nothing yet, on xterm that repeats glyphs.
void IntroductionByNewRenderer(benchmark::State& state) {
  const vox::Screen& introduction = vox::test::TypicalWalkFrames().front().screen;
  vox::TerminalFeatures features = vox::family::kXterm;
  features.repeatChar = features.repeatWide = true;
  std::size_t bytes = 0;
  for (auto _ : state) {
    vox::Renderer renderer{features};
    bytes = renderer.frame(introduction).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(IntroductionByNewRenderer);

// The frame after one key at a rotation prompt: only the prompt line's changed cells.
void FrameAfterOneKey(benchmark::State& state) {
  Bench b;
  b.con.SetTextWindow(1, 25);
  b.con.SetColor(9, 1);
  vox::FillBackdrop(b.con);
  vox::Renderer renderer{vox::TerminalFeatures{}};
  renderer.frame(b.con.screen());
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    b.con.SetColor(10, 4);
    b.con.MoveCursor(6, 15);
    b.con.PrintText("BAUD RATE IS [300/1200/2400]:  ");
    b.con.PrintText((i++ % 2) ? "300" : "1200");
    b.con.PrintText("  ", true);
    bytes = renderer.frame(b.con.screen()).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FrameAfterOneKey);

// An unchanged screen, as a polling loop shows it while no key comes.
void UnchangedFrame(benchmark::State& state) {
  Bench b;
  vox::Renderer renderer{vox::TerminalFeatures{}};
  renderer.frame(b.con.screen());
  for (auto _ : state) benchmark::DoNotOptimize(renderer.frame(b.con.screen()));
}
BENCHMARK(UnchangedFrame);

void DecodeKeys(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += "abc\r\x1b[A\x1b[1;5D\x1bOP\x1b[15;3~\xc3\xa9";
  std::vector<vox::Key> keys;
  for (auto _ : state) {
    vox::KeyDecoder decoder(vox::KeyProfile::kXterm, 25);
    keys.clear();
    decoder.feed(bytes, 0, keys);
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * 900);
}
BENCHMARK(DecodeKeys);

}  // namespace
