// The authoring tool's speed: compiling a large generated story, and simulated playthroughs of
// the demo story.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/story/Compiler.h"
#include "tools/story/Simulator.h"
#include "tools/story/SourceReader.h"
#include "tools/story/StoryGenerator.h"

namespace {

using namespace Quillmark::StoryTool;

const std::string& LargeSource() {
  static const std::string s_source = StoryGenerator::Source({100000, 1, "Bench/Large"});
  return s_source;
}

// Read, check, index and write both... all three languages of a 100,000-object story.
void BM_Compile100kObjects(benchmark::State& state) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "quillmark-bench-compile";
  for (auto _ : state) {
    Diagnostics diagnostics;
    std::optional<StorySource> source = SourceReader::ReadText(LargeSource(), "large.yaml", diagnostics);
    CompileOptions options;
    options.root = root;
    options.lock = LockPolicy::Ignore;
    if (!source || !Compiler::Compile(*source, options, diagnostics)) {
      state.SkipWithError(diagnostics.ToString().c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_Compile100kObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<StorySource> DemoSources() {
  std::vector<StorySource> sources;
  for (const char* name : {"night", "dawn"}) {
    Diagnostics diagnostics;
    const std::string path = std::string(QM_BENCH_SOURCE_DIR) + "/content/stories/demo/" + name + ".story.yaml";
    if (auto source = SourceReader::ReadFile(path, diagnostics)) sources.push_back(std::move(*source));
  }
  return sources;
}

// Whole games of the demo story (two files, about 80 selections each), bots on both sides.
void BM_SimulateDemoPlaythroughs(benchmark::State& state) {
  Simulator simulator(DemoSources());
  SimulationOptions options;
  options.runs = 200;
  int32_t seed = 1;
  for (auto _ : state) {
    options.seed = seed;
    seed += options.runs;
    benchmark::DoNotOptimize(simulator.Run(options));
  }
  state.SetItemsProcessed(state.iterations() * options.runs);
}
BENCHMARK(BM_SimulateDemoPlaythroughs)->Unit(benchmark::kMillisecond);

}  // namespace
