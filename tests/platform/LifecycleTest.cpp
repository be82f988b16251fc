/*
 * These tests step the real application frame by frame and compare an exact, ordered journal of
 * hook calls. The fixture keeps an Application alive while objects are created, Recorder
 * components write their hooks into the shared journal, and Step runs the frames in which Start,
 * the updates and the deferred destruction take place. Several tests clear the journal after
 * set-up, so that the comparison covers just the action under test. Where a test expects entries
 * without a Step in between, it pins that the hook runs inside the call itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Log.h"
#include "platform/Recorder.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"

namespace {

using Platform::GameObject;
using PlatformTest::Recorder;
using Journal = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  Journal journal;  // outlives the application, whose teardown still records hooks
  Platform::Application app;
};

TEST_F(Lifecycle, AddedToActiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
  GameObject& object = GameObject::Create("A");
  object.AddComponent<Recorder>(journal, "a");
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
  app.Step();
  // The second step shows that Start is not repeated: it adds just a.Update and a.LateUpdate.
  app.Step();
  EXPECT_EQ(journal,
            (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivationAndReactivationNeverRepeatAwakeOrStart) {
  GameObject& object = GameObject::Create("A");
  auto& recorder = object.AddComponent<Recorder>(journal, "a");
  // With update entries off, the three steps below leave only the one-time and the enable or
  // disable hooks to compare.
  recorder.recordUpdates = false;
  app.Step();
  object.SetActive(false);
  app.Step();
  object.SetActive(true);
  app.Step();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnEnable"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivationParentsFirst) {
  GameObject& parent = GameObject::Create("P");
  // Deactivated before any component exists, so that adding the recorders below runs no hook at
  // all.
  parent.SetActive(false);
  GameObject& child = GameObject::Create("C", &parent);
  // The child's recorder is added before the parent's, so the parent-first order expected later
  // must come from the hierarchy and not from the order of adding.
  child.AddComponent<Recorder>(journal, "child");
  parent.AddComponent<Recorder>(journal, "parent");
  EXPECT_TRUE(journal.empty());
  // The child keeps its own active flag; the inactive parent alone makes it inactive in the
  // hierarchy.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"}));
  journal.clear();
  parent.SetActive(false);
  EXPECT_EQ(journal, (Journal{"parent.OnDisable", "child.OnDisable"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButStartsOnlyOnceEnabled) {
  GameObject& object = GameObject::Create("A");
  auto recorder = std::make_unique<Recorder>(journal, "a");
  recorder->recordUpdates = false;
  // Disabled before it is handed over, so AddComponent meets an already disabled component on an
  // active object: Awake runs, while OnEnable and Start wait for SetEnabled(true).
  recorder->SetEnabled(false);
  // The unique_ptr is empty after the move, so later calls must go through the returned reference.
  auto& added = static_cast<Recorder&>(object.AddComponent(std::move(recorder)));
  app.Step();
  EXPECT_EQ(journal, (Journal{"a.Awake"}));
  added.SetEnabled(true);
  app.Step();
  added.SetEnabled(false);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject& object = GameObject::Create("A");
  GameObject::Create("Child", &object).AddComponent<Recorder>(journal, "child").recordUpdates = false;
  object.AddComponent<Recorder>(journal, "a").recordUpdates = false;
  // The Ref can still be asked after the object is gone. The plain reference dangles after the
  // second Step and must not be used from there on.
  Platform::Ref<GameObject> ref(object);
  app.Step();
  journal.clear();
  Platform::Object::Destroy(&object);
  // Destroy marks the object at once, which already hides it from Find, but the object stays alive
  // and no hook has run until the frame ends.
  EXPECT_TRUE(ref);
  EXPECT_TRUE(object.IsDestroying());
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_TRUE(journal.empty());
  app.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_THROW((void)ref->name, Platform::DestroyedObjectError);
  // The hooks come in two passes over the tree, parent first in each: both objects are disabled
  // before either gets OnDestroy.
  EXPECT_EQ(journal, (Journal{"a.OnDisable", "child.OnDisable", "a.OnDestroy", "child.OnDestroy"}));
}

// A component that destroys another object in Update: the victim gets no more updates this frame,
// and the destruction happens after LateUpdate.
class Destroyer : public Platform::Component {
 public:
  Destroyer(GameObject& victim, Journal& journal) : m_victim(victim), m_journal(journal) {}

  // Left false for the first step, so both objects start normally before the kill is tried.
  bool armed = false;

 protected:
  void Update() override {
    // The Ref is tested as well because this component outlives its victim: in the frame after the
    // kill it is empty and Destroy must not be called again.
    if (armed && m_victim) Platform::Object::Destroy(m_victim.Get());
  }
  void LateUpdate() override {
    // Runs after Update in the same frame, so it records whether the victim still exists between
    // the Destroy call and the end of the frame.
    if (armed) m_journal.push_back(m_victim ? "victim alive" : "victim gone");
  }

 private:
  Platform::Ref<GameObject> m_victim;
  Journal& m_journal;
};

TEST_F(Lifecycle, ObjectDestroyedDuringUpdateIsSkippedAndFreedAfterLateUpdate) {
  GameObject& killer = GameObject::Create("Killer");  // updated first
  GameObject& victim = GameObject::Create("Victim");
  auto& destroyer = killer.AddComponent<Destroyer>(victim, journal);
  victim.AddComponent<Recorder>(journal, "victim").recordUpdates = false;
  app.Step();
  journal.clear();
  destroyer.armed = true;
  app.Step();
  // LateUpdate still finds the victim although Destroy was called in Update; its own hooks follow
  // only after that.
  EXPECT_EQ(journal, (Journal{"victim alive", "victim.OnDisable", "victim.OnDestroy"}));
  journal.clear();
  app.Step();
  EXPECT_EQ(journal, (Journal{"victim gone"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  GameObject& object = GameObject::Create("A");
  auto& recorder = object.AddComponent<Recorder>(journal, "a");
  recorder.recordUpdates = false;
  Platform::Object::Destroy(&recorder);
  // The marked component is hidden from GetComponent right away, although OnDisable and OnDestroy
  // run in the Step below.
  EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
  app.Step();
  // There is no a.Start, because the component was marked before its first frame.
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(object.componentCount(), 0u);
  EXPECT_EQ(GameObject::Find("A"), &object);
}

class Throws : public Platform::Component {
 protected:
  void Update() override { throw std::runtime_error("broken update"); }
};

TEST_F(Lifecycle, ExceptionInAHookIsLoggedWithTheObjectAndTheFrameGoesOn) {
  Platform::LogCapture log;
  GameObject::Create("Broken").AddComponent<Throws>();
  GameObject::Create("Fine").AddComponent<Recorder>(journal, "fine");
  app.Step();
  EXPECT_TRUE(log.Contains("Update failed: broken update", Platform::LogLevel::Error));
  // The log entry's context is the name of the object whose hook threw.
  EXPECT_EQ(log.Entries().at(0).context, "Broken");
  // "Fine" is created after "Broken", so its LateUpdate entry shows that the exception stopped
  // neither the rest of Update nor the later phase.
  EXPECT_EQ(journal.back(), "fine.LateUpdate");
}

TEST_F(Lifecycle, ReparentingFollowsTheNewParentsActivation) {
  GameObject& inactive = GameObject::Create("Off");
  inactive.SetActive(false);
  GameObject& moving = GameObject::Create("Moving");
  moving.AddComponent<Recorder>(journal, "m").recordUpdates = false;
  journal.clear();
  // Moving under an inactive parent disables the component inside the call, with no frame needed,
  // and moving back out enables it again without a second Awake.
  moving.SetParent(&inactive);
  EXPECT_EQ(journal, (Journal{"m.OnDisable"}));
  EXPECT_EQ(inactive.FindChild("Moving"), &moving);
  moving.SetParent(nullptr);
  EXPECT_EQ(journal, (Journal{"m.OnDisable", "m.OnEnable"}));
  // An object may not become its own ancestor. This covers the direct case, and the child below
  // covers the cycle of two.
  EXPECT_THROW(inactive.SetParent(&inactive), std::invalid_argument);
  GameObject& child = GameObject::Create("Child", &moving);
  EXPECT_THROW(moving.SetParent(&child), std::invalid_argument);
}

TEST_F(Lifecycle, ComponentSearchesFollowTheHierarchy) {
  struct Marker : Platform::Component {};
  GameObject& root = GameObject::Create("Root");
  GameObject& middle = GameObject::Create("Middle", &root);
  GameObject& leaf = GameObject::Create("Leaf", &middle);
  auto& onMiddle = middle.AddComponent<Marker>();
  auto& onLeaf = leaf.AddComponent<Marker>();
  EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), &onMiddle);
  // The upward search begins at the object itself, so the leaf finds its own marker before the one
  // on its parent.
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &onLeaf);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
  middle.SetActive(false);
  // Both markers sit at or below the inactive middle object, so the default search finds none;
  // passing true includes inactive objects.
  EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &onMiddle);
  EXPECT_EQ(GameObject::Find("Root/Middle/Leaf"), nullptr);
  middle.SetActive(true);
  EXPECT_EQ(GameObject::Find("Root/Middle/Leaf"), &leaf);
  EXPECT_EQ(GameObject::Find("Leaf"), &leaf);
  // FindChild takes a path relative to the object it is called on, so "Root" is left out here,
  // while Find above starts from the root's name.
  EXPECT_EQ(root.FindChild("Middle/Leaf"), &leaf);
  EXPECT_EQ(root.FindChild("Middle/Nope"), nullptr);
}

}  // namespace
