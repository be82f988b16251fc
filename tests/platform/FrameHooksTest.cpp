#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Recorder.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

namespace {

// Records its hooks; a box-like component asks the frame loop to pass over it once started.
class Box final : public Platform::Component {
 public:
  // Opting out happens in the constructor, so it is in force before the first hook runs.
  explicit Box(std::vector<std::string>* log) : m_log(log) { SkipFrameHooks(); }

 protected:
  void Awake() override { m_log->push_back("Awake"); }
  void OnEnable() override { m_log->push_back("OnEnable"); }
  void Start() override { m_log->push_back("Start"); }
  void Update() override { m_log->push_back("Update"); }
  void LateUpdate() override { m_log->push_back("LateUpdate"); }
  void OnDisable() override { m_log->push_back("OnDisable"); }

 private:
  std::vector<std::string>* m_log;
};

TEST(FrameHooks, ASkippingComponentStillStartsAndActivatesButIsNotUpdated) {
  std::vector<std::string> log;  // outlives the application, whose end disables the box
  Platform::Application app;
  auto& object = Platform::GameObject::Create("Box");
  object.AddComponent<Box>(&log);
  app.Step(3);
  object.SetActive(false);
  object.SetActive(true);
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "OnDisable", "OnEnable"}));
}

// The frame loop keeps its list of components from one frame to the next while nothing changes;
// every kind of change made between two frames must show in the very next one (the components
// starting in a frame start before any updates).
struct Scene {
  std::vector<std::string> journal;  // outlives the application, whose end still records hooks
  Platform::Application app;
  Platform::GameObject& a = Platform::GameObject::Create("A");
  Platform::GameObject& b = Platform::GameObject::Create("B");
  Platform::GameObject& hidden = Platform::GameObject::Create("Hidden");
  PlatformTest::Recorder* off = nullptr;

  Scene() {
    a.AddComponent<PlatformTest::Recorder>(journal, "a");
    b.AddComponent<PlatformTest::Recorder>(journal, "b");
    hidden.AddComponent<PlatformTest::Recorder>(journal, "hidden");
    hidden.SetActive(false);
    off = &b.AddComponent<PlatformTest::Recorder>(journal, "off");
    off->SetEnabled(false);
    app.Step(3);
  }

  // The hooks of one frame, after `change`.
  std::vector<std::string> FrameAfter(const std::function<void(Scene&)>& change) {
    journal.clear();
    change(*this);
    journal.clear();  // what the change itself ran (Awake, OnEnable, OnDisable) is not the frame's
    app.Step();
    std::vector<std::string> updates;
    for (const std::string& hook : journal)
      if (hook.ends_with(".Update") || hook.ends_with(".Start")) updates.push_back(hook);
    return updates;
  }
};

TEST(FrameHooks, EveryChangeBetweenFramesShowsInTheNextFrame) {
  using Updates = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    Updates expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Scene&) {}, {"a.Update", "b.Update"}},
      {"an object activated",
       [](Scene& s) { s.hidden.SetActive(true); },
       {"hidden.Start", "a.Update", "b.Update", "hidden.Update"}},
      {"an object deactivated", [](Scene& s) { s.a.SetActive(false); }, {"b.Update"}},
      {"a component enabled",
       [](Scene& s) { s.off->SetEnabled(true); },
       {"off.Start", "a.Update", "b.Update", "off.Update"}},
      {"a component added",
       [](Scene& s) { s.a.AddComponent<PlatformTest::Recorder>(s.journal, "new"); },
       {"new.Start", "a.Update", "new.Update", "b.Update"}},
      {"an object made",
       [](Scene& s) { Platform::GameObject::Create("C", &s.b).AddComponent<PlatformTest::Recorder>(s.journal, "c"); },
       {"c.Start", "a.Update", "b.Update", "c.Update"}},
      {"an object destroyed", [](Scene& s) { Platform::Object::Destroy(&s.a); }, {"b.Update"}},
      {"an object moved under an inactive one", [](Scene& s) { s.a.SetParent(&s.hidden); }, {"b.Update"}},
      {"the order of objects changed", [](Scene& s) { s.b.SetSiblingIndex(0); }, {"b.Update", "a.Update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    EXPECT_EQ(scene.FrameAfter(c.change), c.expected);
    // And the frame after that, with nothing changed, is the same but for the starts.
    Updates again;
    for (const std::string& hook : c.expected)
      if (!hook.ends_with(".Start")) again.push_back(hook);
    EXPECT_EQ(scene.FrameAfter([](Scene&) {}), again);
  }
}

}  // namespace
