// Whole games of the demo story: the real executable, headless, playing both sides with the bot's
// rule until an ending, from a new data folder each time (start-up and the saves of every turn
// included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_AutoplayDemoGame(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / ("quillmark-bench-autoplay-" + std::to_string(::getpid()));
  const std::string command = std::string(QM_QUILLMARK) + " play --ui headless --player -1 --autoplay --resources '" +
                              QM_RESOURCES + "' --data-dir '" + data.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the game did not end cleanly");
      break;
    }
  }
  std::filesystem::remove_all(data);
  state.counters["games_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayDemoGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
