// The terminal's typed-ahead input: a million lines piped in, taken one line a call as the frame
// loop takes them. The figure to watch is the CPU time per million lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "app/LineReader.h"

namespace {

constexpr int s_lines = 1'000'000;

// A writer thread plays `yes 1`: the pipe is full whenever the reader looks.
void BM_TakeAMillionPipedLines(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    std::thread writer([fd = fds[1]] {
      const std::string block = [] {
        std::string text;
        for (int i = 0; i < 1000; ++i) text += "1\n";
        return text;
      }();
      for (int i = 0; i < s_lines / 1000; ++i)
        for (size_t done = 0; done < block.size();) {
          const ssize_t written = ::write(fd, block.data() + done, block.size() - done);
          if (written <= 0) return;
          done += static_cast<size_t>(written);
        }
      ::close(fd);
    });
    Quillmark::App::LineReader reader(fds[0]);
    int taken = 0;
    while (!reader.closed())
      if (reader.Take())
        ++taken;
      else
        reader.Wait(100);
    writer.join();
    ::close(fds[0]);
    if (taken != s_lines) state.SkipWithError("lines were lost");
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * s_lines, benchmark::Counter::kIsRate);
}
// Process CPU time counts the writer as well: the figure is an upper bound of the reader's cost.
BENCHMARK(BM_TakeAMillionPipedLines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
