// Frame cost of the conversation display with short and long conversations, and the restoring of a
// long saved conversation (measured without views, chunks written straight to their files).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/Buttons.h"
#include "display/Chunk.h"
#include "display/DisplayComponents.h"
#include "display/DisplayParts.h"
#include "display/DisplaySettings.h"
#include "display/Feedbacks.h"
#include "display/MessageDataNrbf.h"
#include "display/MessagesCreator.h"
#include "display/MobileFlow.h"
#include "display/MobileUIManager.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceComponents.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quillmark;
using Platform::GameObject;
using Platform::RectTransform;

// Reuses the RectTransform an object already has and adds one only when it has none, so calling it
// twice on the viewport keeps setting up the same component.
RectTransform& Box(GameObject& object) {
  auto* box = object.GetComponent<RectTransform>();
  return box ? *box : object.AddComponent<RectTransform>();
}

GameObject& MessageView() {
  GameObject& view = GameObject::Create("Message");
  Box(view);
  view.AddComponent<Platform::Image>();
  view.AddComponent<Platform::CanvasGroup>();
  GameObject& text = GameObject::Create("Text", &view);
  Box(text);
  text.AddComponent<Platform::Text>();
  return view;
}

GameObject& ChunkView() {
  GameObject& chunk = GameObject::Create("Chunk");
  RectTransform& box = Box(chunk);
  // Both x anchors span the parent (0 to 1) and the size delta is 0, so the chunk's width follows
  // its parent's and its own height starts at nothing.
  box.SetAnchors({0, 1}, {1, 1});
  box.SetPivot({0.5f, 1});
  box.SetSizeDelta({0, 0});
  chunk.AddComponent<Chunk>();
  return chunk;
}

// The display of the game scene on a 720 × 1280 screen, without buttons (their template is a file).
struct Scene {
  // Member initialisers have run before this body, so the application exists when the first object
  // is created. The process id in the folder name keeps two runs at the same time apart.
  Scene() : folder(std::filesystem::temp_directory_path() / ("quillmark-bench-display-" + std::to_string(::getpid()))) {
    Platform::DataFolders::SetPersistentPath(folder);
    auto& creator = GameObject::Create("Creator").AddComponent<MessagesCreator>();
    Skin narrator;
    // Must match the sender given to the messages in Saved and in the benchmarks below.
    narrator.name = "Narrator";
    narrator.size = 16;
    creator.messageSkins().push_back(narrator);
    auto& pool = GameObject::Create("Pool").AddComponent<Platform::ObjectPool>();
    // Both lambdas spell out the reference return type; without it they would return a GameObject
    // by value instead of the one just created.
    pool.AddTemplate(
        "Message", []() -> GameObject& { return MessageView(); }, 8);
    pool.AddTemplate(
        "Chunk", []() -> GameObject& { return ChunkView(); }, 4);
    GameObject& canvas = GameObject::Create("Canvas");
    Box(canvas);
    canvas.AddComponent<Platform::Canvas>();
    GameObject& viewport = GameObject::Create("Viewport", &canvas);
    Box(viewport).SetAnchors({0, 0}, {1, 1});
    Box(viewport).SetSizeDelta({0, 0});
    auto& scroll = viewport.AddComponent<Platform::ScrollRect>();
    viewport.AddComponent<ScrollRectUtilities>();
    GameObject& managerObject = GameObject::Create("UI Manager", &viewport);
    RectTransform& managerBox = Box(managerObject);
    managerBox.SetAnchors({0, 0}, {1, 0});
    managerBox.SetPivot({0.5f, 0});
    managerBox.SetSizeDelta({0, 1280});
    // The manager's box is what scrolls, so the flow and the button column, its children, move
    // with it.
    scroll.content = managerBox;
    GameObject& flowObject = GameObject::Create("Flow", &managerObject);
    RectTransform& flowBox = Box(flowObject);
    flowBox.SetAnchors({0, 0}, {1, 0});
    flowBox.SetPivot({0.5f, 1});
    flowBox.SetSizeDelta({0, 0});
    flow = &flowObject.AddComponent<MobileFlow>();
    GameObject& column = GameObject::Create("Buttons", &managerObject);
    Box(column);
    column.AddComponent<MobileButtons>();
    manager = &managerObject.AddComponent<MobileUIManager>();
    MobileFlowData data;
    data.animation = "Slide";
    data.duration = 0.2f;
    flow->Initialize(data);
    // One frame runs here, so a benchmark receives a scene that is past its first frame.
    app.Step();
  }
  ~Scene() {
    // The overload with an error code reports failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Static, because BM_RestoreConversation needs the table before a scene exists. The count must
  // not be negative: converted to size_t it would make the reserve above the loop throw.
  static Nrbf::Hashtable Saved(int count) {
    std::vector<MessageData> messages;
    messages.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      messages.emplace_back(
          PunchlineText("Saved line number " + std::to_string(i) + " of a long evening", "", -1, "Text"), "Narrator");
    Nrbf::Hashtable table;
    table.Set("Messages", MessageDataNrbf::FromMessages(messages));
    return table;
  }

  // Adds up the children of the chunk objects that still exist; a reference whose Get gives null
  // is passed over.
  size_t LiveViews() const {
    size_t views = 0;
    for (const auto& ref : flow->chunks())
      if (Chunk* chunk = ref.Get()) views += chunk->gameObject().childCount();
    return views;
  }

  std::filesystem::path folder;
  Platform::LogCapture quiet;  // the scene has no settings resource: its complaints are not measured
  // Declared after the log capture, so it is built later and destroyed earlier, and the capture
  // covers both ends of its life.
  Platform::Application app;
  MobileFlow* flow = nullptr;
  MobileUIManager* manager = nullptr;
};

void BM_DisplayFrame(benchmark::State& state) {
  Scene scene;
  // Must be at least 10, as 10 of the messages are added live: 100 gives 90 saved and 10 live.
  const int count = static_cast<int>(state.range(0));
  // The history comes from a save (measured only); the last screenful is shown live.
  scene.manager->LoadData(Scene::Saved(count - 10));
  for (int i = 0; i < 10; ++i)
    scene.manager->AddMessage(MessageData(PunchlineText("Live line " + std::to_string(i), "", -1, "Text"), "Narrator"));
  // Five untimed frames keep the work the new lines set off in them out of the measurement.
  scene.app.Step(5);
  for (auto _ : state) scene.app.Step();
  state.counters["chunks"] = static_cast<double>(scene.flow->chunks().size());
  state.counters["live_views"] = static_cast<double>(scene.LiveViews());
}
// Both sizes show the same ten live lines, so the difference between them is the cost of 90
// against 9,990 saved ones.
BENCHMARK(BM_DisplayFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RestoreConversation(benchmark::State& state) {
  const Nrbf::Hashtable saved = Scene::Saved(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Held by pointer so that it can be destroyed while the clock is paused; a plain local would
    // go at the end of the loop body, after timing resumes. It must also go before the next one is
    // built, since both use the same folder.
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    scene->manager->LoadData(saved);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreConversation)->Arg(10000)->Unit(benchmark::kMillisecond);

// The display manager's share of a save late in a long conversation: one message more than the
// save before, whose list the manager wrote.
void BM_SaveConversation(benchmark::State& state) {
  Scene scene;
  Nrbf::Hashtable table = Scene::Saved(static_cast<int>(state.range(0)));
  // An untimed save first, so that even the first timed one follows a save by this manager.
  scene.manager->SaveData(table);
  for (auto _ : state) {
    state.PauseTiming();
    scene.manager->AddMessage(MessageData(PunchlineText("Live line", "", -1, "Text"), "Narrator"));
    state.ResumeTiming();
    scene.manager->SaveData(table);
  }
}
BENCHMARK(BM_SaveConversation)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
