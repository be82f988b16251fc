// Cost of the frame loop: idle components, suspended tasks and task resumption.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"

namespace {

// Times the application's Step under controlled loads: components with empty updates, tasks that
// stay suspended, tasks that wait for the next frame over and over, and an empty application as
// the baseline. Each benchmark builds its own application and objects before the timed loop, and
// PerItem turns the run's totals into a cost per component or task. StartAndFinishTask differs in
// that it never steps a frame and times only the start of a task that returns at once.
class Idle : public Platform::Component {
 protected:
  void Update() override {}
  void LateUpdate() override {}
};

// Components that hold tasks and do nothing per frame themselves.
class Holder : public Platform::Component {};

// A billion seconds is over 31 years, so the task stays suspended for the whole run.
Platform::Task WaitForever() { co_await Platform::WaitSeconds(1e9); }

Platform::Task EveryFrame() {
  for (;;) co_await Platform::NextFrame{};
}

void PerItem(benchmark::State& state, int64_t items, const char* name) {
  // The inverted rate reads as time per item: 1,000 frames of 10,000 items in one second are 10
  // million items per second, shown as 100 ns.
  state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * items),
                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FrameWithIdleComponents(benchmark::State& state) {
  const int64_t count = state.range(0);
  Platform::Application app;
  for (int64_t i = 0; i < count; ++i) Platform::GameObject::Create("Idle " + std::to_string(i)).AddComponent<Idle>();
  app.Step();  // Start runs once
  for (auto _ : state) app.Step();
  PerItem(state, count, "per_component");
}
BENCHMARK(FrameWithIdleComponents)->Arg(10000);

void FrameWithSuspendedTasks(benchmark::State& state) {
  const int64_t count = state.range(0);
  Platform::Application app;
  auto& holder = Platform::GameObject::Create("Holder").AddComponent<Holder>();
  for (int64_t i = 0; i < count; ++i) holder.StartTask(WaitForever());
  for (auto _ : state) app.Step();
  PerItem(state, count, "per_task");
}
BENCHMARK(FrameWithSuspendedTasks)->Arg(1000);

void FrameResumingEveryTask(benchmark::State& state) {
  const int64_t count = state.range(0);
  Platform::Application app;
  auto& holder = Platform::GameObject::Create("Holder").AddComponent<Holder>();
  for (int64_t i = 0; i < count; ++i) holder.StartTask(EveryFrame());
  for (auto _ : state) app.Step();
  PerItem(state, count, "per_resume");
}
BENCHMARK(FrameResumingEveryTask)->Arg(1000);

void StartAndFinishTask(benchmark::State& state) {
  Platform::Application app;
  auto& holder = Platform::GameObject::Create("Holder").AddComponent<Holder>();
  auto trivial = []() -> Platform::Task { co_return; };
  for (auto _ : state) benchmark::DoNotOptimize(holder.StartTask(trivial()));
}
BENCHMARK(StartAndFinishTask);

void EmptyFrame(benchmark::State& state) {
  Platform::Application app;
  for (auto _ : state) app.Step();
}
BENCHMARK(EmptyFrame);

}  // namespace
