// What the interpreter's output costs as it is cut into lines: a megabyte and ten megabytes,
// in the pieces the pipe delivers, as one line without its end until the last byte and as
// lines of a screen's width. The cost grows with the bytes, not with their square.
//   cmake -B build-bench -DVOXPREP_BENCH=ON && cmake --build build-bench &&
//   build-bench/bench/voxprep_bench --benchmark_filter=InterpreterOutput
#include <benchmark/benchmark.h>

#include <string>

#include "console/shell/interpreter_output.hpp"

namespace {

constexpr std::size_t kPiece = 512;  // what one read of the pipe takes

// Feeds `total` bytes of `text` repeated, piece by piece, taking the lines as they end.
void Feed(benchmark::State& state, const std::string& text) {
  const auto total = static_cast<std::size_t>(state.range(0));
  std::string piece;
  while (piece.size() < kPiece) piece += text;
  piece.resize(kPiece);
  for (auto _ : state) {
    vox::InterpreterOutput output;
    std::size_t lines = 0;
    for (std::size_t fed = 0; fed < total; fed += kPiece) {
      output.append(piece);
      while (output.takeLine()) ++lines;
    }
    output.append("\n");
    while (output.takeLine()) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void InterpreterOutputOneLongLine(benchmark::State& state) { Feed(state, "x"); }
BENCHMARK(InterpreterOutputOneLongLine)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void InterpreterOutputScreenLines(benchmark::State& state) {
  Feed(state, std::string(78, 'y') + "\r\n");
}
BENCHMARK(InterpreterOutputScreenLines)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
