// Saving and resuming a long game: the save file of a 5,000-message table written (crash-safe, flushed
// to the device) and read back, and the upload form made from the table.

#include "flow/save/DataManagerUtility.h"
#include "flow/save/SaveFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

using namespace Quillmark;
using namespace Quillmark::Nrbf;

// Builds an in-memory game table with the requested number of messages, which the benchmarks then
// write to disk, read back, or hash and compress. The table is made outside the timed loops, so
// its construction is not part of the results. The messages share one class description and
// alternate in skin and player, and the same count produces the same table each time. The two file
// benchmarks work in a folder of their own and delete it when they finish.
GameDataTable MakeGameTable(int messages) {
  const std::string library(kGameLibrary);
  auto messageType =
      std::make_shared<const ClassType>(ClassType{"Quillmark.MessageData",
                                                  library,
                                                  {{"text", TypeRef::String()},
                                                   {"skin", TypeRef::String()},
                                                   {"thisPlayer", TypeRef::Primitive(PrimitiveType::Boolean)}},
                                                  true,
                                                  false});
  std::vector<Value> list;
  list.reserve(static_cast<std::size_t>(messages));
  for (int i = 0; i < messages; ++i) {
    // The values follow the order of the fields declared above: text, skin, thisPlayer. Even
    // messages belong to this player, so message 0 gets "bubble_left" and true.
    list.emplace_back(std::make_shared<ClassObject>(
        messageType,
        std::vector<Value>{Value::String("Message " + std::to_string(i) + ": the lighthouse is dark again"),
                           Value::String(i % 2 == 0 ? "bubble_left" : "bubble_right"), i % 2 == 0}));
  }
  GameDataTable table;
  // The list's element type names the same class as the message objects in it.
  table.Set("Messages", MakeList(ElementType::GameClass("Quillmark.MessageData"), std::move(list)));
  table.Set("Turns", messages / 2);
  table.Set("Name1", Value::String("Benedict"));
  table.Set("Name2", Value::String("Martin"));
  return table;
}

// The process id keeps two runs at the same time from sharing a folder. Creating it again after an
// earlier benchmark removed it is expected.
std::filesystem::path BenchFolder() {
  auto folder = std::filesystem::temp_directory_path() / ("quillmark-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

void BM_WriteSaveFile(benchmark::State& state) {
  const GameDataTable table = MakeGameTable(static_cast<int>(state.range(0)));
  const auto folder = BenchFolder();
  for (auto _ : state) {
    // Each iteration writes to the same path, so all but the first find a file already there.
    SaveFile::Write(folder / "offline.save", table);
  }
  // The size has to be read before the folder is removed.
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(folder / "offline.save")) / 1024;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteSaveFile)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReadSaveFile(benchmark::State& state) {
  const auto folder = BenchFolder();
  // The file is written once before timing, so the loop measures reading alone.
  SaveFile::Write(folder / "offline.save", MakeGameTable(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(SaveFile::Read(folder / "offline.save"));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadSaveFile)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ComputeHashAndCompress(benchmark::State& state) {
  const GameDataTable table = MakeGameTable(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(DataManagerUtility::ComputeHashAndCompress(table));
  }
}
BENCHMARK(BM_ComputeHashAndCompress)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
