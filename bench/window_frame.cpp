// Frames of the window backend drawing the shipped conversation (its templates, skins and art) with
// SDL's software renderer, offscreen: a 100-message and a 10,000-message conversation while the
// player scrolls, as per-frame p50/p99, and a frame where nothing changes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/DisplayComponents.h"
#include "display/MessageDataNrbf.h"
#include "display/MobileUIManager.h"
#include "flow/FlowComponents.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/CanvasScaler.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/InterfaceComponents.h"
#include "platform/ui/ScrollRect.h"

namespace {

using namespace Quillmark;

// The conversation of the game scene in its canvas, drawn by an offscreen window every frame.
struct Scene {
  Scene() : folder(std::filesystem::temp_directory_path() / ("quillmark-bench-window-" + std::to_string(::getpid()))) {
    Platform::DataFolders::SetPersistentPath(folder);
    Platform::Resources::SetRoot(QM_RESOURCES);
    Platform::FontFace::SetDefaultFolder(std::filesystem::path(QM_RESOURCES) / "Fonts");
    Platform::RegisterInterfaceComponents();
    RegisterFlowComponents();
    RegisterDisplayComponents();
    Platform::WindowDef def;
    def.offscreen = true;
    app.SetFrontend(std::make_unique<Platform::WindowFrontend>(def));
    Platform::GameObject& canvas = Platform::GameObject::Create("Game");
    canvas.AddComponent<Platform::RectTransform>();
    canvas.AddComponent<Platform::Canvas>();
    auto& scaler = canvas.AddComponent<Platform::CanvasScaler>();
    scaler.uiScaleMode = Platform::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 1;
    Platform::Resources::Instantiate("Display/Conversation", &canvas);
    manager = Platform::FindObjectOfType<MobileUIManager>();
    scroll = Platform::FindObjectOfType<Platform::ScrollRect>();
    app.Step(2);
  }
  ~Scene() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The history as a resumed game has it (measured, in chunk files), then a screenful shown live.
  void Fill(int count) {
    const char* skins[] = {"Cop1", "Recruit2", "Narrator"};
    std::vector<MessageData> history;
    for (int i = 0; i < count - 10; ++i)
      history.emplace_back(
          PunchlineText("Line " + std::to_string(i) + " of a long night by the harbour", "", -1, "Text"), skins[i % 3]);
    Nrbf::Hashtable saved;
    saved.Set("Messages", MessageDataNrbf::FromMessages(history));
    manager->LoadData(saved);
    for (int i = 0; i < 10; ++i)
      manager->AddMessage(MessageData(
          PunchlineText("Live line " + std::to_string(i) + ", said just now", "", -1, "Text"), skins[i % 3]));
    app.Step(30);
  }

  // Scrolls a little further back, then forward again: two screens up and down the conversation.
  void ScrollStep(int frame) {
    auto* content = scroll->content.Get();
    if (!content) return;
    const float offset = 1280.0f * (1.0f - std::cos(static_cast<float>(frame) * 0.05f));
    content->SetAnchoredPosition({content->anchoredPosition().x, -offset});
  }

  std::filesystem::path folder;
  Platform::LogCapture quiet;  // no engine settings here: their absence is not measured
  Platform::Application app;
  MobileUIManager* manager = nullptr;
  Platform::ScrollRect* scroll = nullptr;
};

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void BM_WindowScrollFrame(benchmark::State& state) {
  Scene scene;
  scene.Fill(static_cast<int>(state.range(0)));
  std::vector<double> frames;
  int frame = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.ScrollStep(++frame);
    scene.app.Step();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    frames.push_back(took.count());
    state.SetIterationTime(took.count() / 1000.0);
  }
  state.counters["p50_ms"] = Percentile(frames, 0.5);
  state.counters["p99_ms"] = Percentile(frames, 0.99);
}
BENCHMARK(BM_WindowScrollFrame)->Arg(100)->Arg(10000)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

// A frame where nothing moves: the walk finds the picture unchanged and nothing is drawn.
void BM_WindowIdleFrame(benchmark::State& state) {
  Scene scene;
  scene.Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.app.Step();
}
BENCHMARK(BM_WindowIdleFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
