// Cost of resolving placeholders in a story text and of the presentation queue's frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/presentation/EventNames.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/texts/FictionRegex.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

namespace {

std::string Placeholder(const char* kind, const char* parameter) {
  return "<" + std::to_string(Platform::StringToHash(kind)) + " " + parameter + ">";
}

// A 200-character line with three placeholders: two names and one counter (no story: -1).
void SubstituteThreePlaceholders(benchmark::State& state) {
  Platform::Application app;
  Quillmark::PlayerSettings::instance().Add("Name1", Quillmark::Nrbf::Value::String("Sam"));
  std::string text = "Listen, " + Placeholder("name", "1") + ". The docks are quiet tonight and " +
                     Placeholder("name", "2") + " says the shipment left at " + Placeholder("counter", "hour") + ". ";
  while (text.size() < 200) text += "Rain. ";
  text.resize(200);
  for (auto _ : state) benchmark::DoNotOptimize(Quillmark::FictionRegex::Substitute(text, nullptr));
  state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(SubstituteThreePlaceholders);

// A frame of a queue holding 1,000 events whose head waits for the player's tap.
void QueueFrameWithPendingEvents(benchmark::State& state) {
  Platform::Application app;
  Quillmark::EngineSettings::instance().SetField("Events Handler",
                                                 Quillmark::Nrbf::Value::String("DefaultEventsHandler"));
  auto& queue = Platform::GameObject::Create("Queue").AddComponent<Quillmark::Queue>();
  app.Step();
  const int32_t message = Platform::StringToHash(Quillmark::EventName::AddSystemMessage);
  for (int64_t i = 0; i < state.range(0); ++i) queue.Add(message);
  app.Step(2);  // the first runs; the second waits for the tap
  for (auto _ : state) app.Step();
  state.counters["pending"] = static_cast<double>(queue.queue().size());
}
BENCHMARK(QueueFrameWithPendingEvents)->Arg(1000);

}  // namespace
