// Decoding a story file of 100,000 objects into the engine's objects, against libprotobuf parsing
// the same bytes into the generated messages alone. The ratio Decode / ParseOnly is the cost of
// the codec on top of the parse (target: at most 1.5). Neither counts freeing its result; Decode
// counts freeing the parsed messages it converts from.

#include <benchmark/benchmark.h>

#include <google/protobuf/arena.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"
#include "formats/proto/story.pb.h"

namespace {

using namespace Quillmark;
namespace fx = Quillmark::Effects;

constexpr int kObjects = 100000;

// The fastest repetition is the one least disturbed by other work on the machine.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// A story file shaped like an authored one: mostly lines, some silent nodes, a few conditions and
// effects per object, lines of a few dozen characters.
const std::string& StoryFile() {
  static const std::string bytes = [] {
    std::mt19937 random(7);
    IStory::ObjectList objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      std::unique_ptr<FictionObject> obj;
      const int kind = static_cast<int>(random() % 10);
      if (kind < 3) {
        obj = std::make_unique<Node>();
      } else {
        std::unique_ptr<Punchline> line;
        if (kind < 6) {
          auto custom = std::make_unique<CustomPunchline>();
          custom->recipient = static_cast<int8_t>(random() % 3);
          custom->skin = "Bubble";
          custom->botPriority = static_cast<uint8_t>(random());
          line = std::move(custom);
        } else {
          line = std::make_unique<Punchline>();
        }
        line->SetText("Line " + std::to_string(i) + ": are you still there? I can hear the rain.");
        if (kind % 2) line->SetButtonText("Answer " + std::to_string(i));
        obj = std::move(line);
      }
      std::vector<int32_t> children;
      for (int c = 0; c < 1 + static_cast<int>(random() % 3); ++c)
        children.push_back(static_cast<int32_t>(random() % kObjects));
      obj->SetChildren(std::move(children));
      obj->SetHashedTags({{static_cast<int32_t>(random()), false}, {static_cast<int32_t>(random()), true}});
      if (i % 4 == 0) obj->SetCounters({{static_cast<int32_t>(random()), Counter::GreaterOrEqual, 3}});
      IFictionObject::EffectList effects;
      if (i % 3 == 0) {
        auto tags = std::make_shared<fx::ActivateTags>();
        tags->hashedTags = {static_cast<int32_t>(random())};
        tags->mask = PlayersMask(1);
        effects.push_back(tags);
      }
      if (i % 5 == 0) {
        auto background = std::make_shared<fx::ChangeBackground>();
        background->background = "Street at night";
        effects.push_back(background);
      }
      obj->SetEffects(std::move(effects));
      obj->SetIsPlayerInput(kind >= 3 && kind < 8);
      obj->SetPriority(static_cast<uint8_t>(random() % 4));
      obj->mask().SetValue(kind % 2 ? 1 : -1);
      objects.push_back(std::move(obj));
    }
    return ProtobufStoryCodec::EncodeObjects(objects);
  }();
  return bytes;
}

void ParseOnly(benchmark::State& state) {
  const std::string& bytes = StoryFile();
  for (auto _ : state) {
    auto message = std::make_unique<qm::story::FictionObjectsContainer>();
    const bool parsed = message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(parsed);
    // As for Decode, freeing the result is not part of the measure.
    state.PauseTiming();
    message.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// The same parse into messages on an arena, as Decode parses.
void ParseOnlyOnArena(benchmark::State& state) {
  const std::string& bytes = StoryFile();
  for (auto _ : state) {
    auto arena = std::make_unique<google::protobuf::Arena>();
    auto* message = google::protobuf::Arena::CreateMessage<qm::story::FictionObjectsContainer>(arena.get());
    const bool parsed = message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(parsed);
    state.PauseTiming();
    arena.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(ParseOnlyOnArena)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void Decode(benchmark::State& state) {
  const std::string& bytes = StoryFile();
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (auto _ : state) {
    IStory::ObjectList objects = ProtobufStoryCodec::DecodeObjects(view);
    benchmark::DoNotOptimize(objects.data());
    // The objects are the caller's to keep: freeing them is not part of decoding.
    state.PauseTiming();
    objects.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
