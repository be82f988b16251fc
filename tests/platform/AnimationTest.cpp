/*
 * Checks animation from single curves up to whole clips, with a simulated clock that makes every
 * expected value exact arithmetic. Curves are evaluated and read from JSON on their own. The
 * component tests then play and rewind fades, scalings and slides in frames of 0.1 s, counting
 * frames to find where a motion should be. The clip tests drive an Animator whose tracks set
 * properties on child objects and whose events call a registered receiver on the animated object.
 * The last test covers the messages for clips that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animator.h"
#include "platform/animation/CanvasFade.h"
#include "platform/animation/EnterFromRight.h"
#include "platform/animation/ScaleAnimation.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/CanvasGroup.h"

namespace {

using Platform::AnimationCurve;
using Platform::AnimationSettings;
using Platform::GameObject;

struct CurveCase {
  const char* label;
  AnimationCurve curve;
  float time;
  float value;
};

TEST(AnimationCurve, EvaluatesTable) {
  // A key holds its time, its value, and its incoming and outgoing tangents, in that order.
  const AnimationCurve keyed({{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 4, 0, 0}});
  // Infinite tangents on both sides of a segment turn it into a step: the value stays 1 up to the
  // second key and is 5 from there on.
  const AnimationCurve stepped({{0, 1, 0, INFINITY}, {1, 5, INFINITY, 0}});
  // Ease in-out follows 3t² - 2t³, so at 0.1 it gives 0.03 - 0.002 = 0.028. Outside its keys a
  // curve holds the nearest key's value, and with no keys it gives 0.
  const CurveCase cases[] = {
      {"linear start", AnimationCurve::Linear(0, 0, 1, 1), 0, 0},
      {"linear middle", AnimationCurve::Linear(0, 0, 1, 1), 0.25f, 0.25f},
      {"linear held before", AnimationCurve::Linear(0, 0, 1, 1), -3, 0},
      {"linear held after", AnimationCurve::Linear(0, 0, 1, 1), 7, 1},
      {"linear over other ranges", AnimationCurve::Linear(2, 10, 4, 20), 3, 15},
      {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease in-out starts slow", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},
      {"keys are passed through", keyed, 1, 10},
      {"second segment", keyed, 1.5f, 7},
      {"step holds the first value", stepped, 0.99f, 1},
      {"step arrives at its key", stepped, 1, 5},
      {"no keys", AnimationCurve(), 0.5f, 0},
      {"one key", AnimationCurve({{0.5f, 3, 0, 0}}), 9, 3},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-4) << c.label;
}

TEST(AnimationCurve, JsonRoundTripAndPresets) {
  // The infinite tangent matters here because JSON has no number for it, yet it must survive the
  // round trip.
  const AnimationCurve curve({{0, 1, 0, INFINITY}, {0.5f, 2, 1, -1}, {1, 0, 0, 0}});
  EXPECT_EQ(AnimationCurve::FromJson(curve.ToJson()), curve);
  EXPECT_EQ(AnimationCurve::FromJson(nlohmann::json::parse(R"({"easeInOut": [0, 0, 1, 1]})")),
            AnimationCurve::EaseInOut(0, 0, 1, 1));
  // The keys are given out of order and must come back sorted by time, so the one at 0 is first.
  EXPECT_EQ(AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys": [{"time": 1, "value": 2}, {"time": 0}]})"))
                .keys()[0]
                .time,
            0);
  // All of these parse as JSON but have the wrong shape for a curve, so the exception comes from
  // FromJson and not from the parser.
  const char* bad[] = {R"([])", R"({"linear": [0, 1]})", R"({"keys": 3})", R"({"keys": [{"time": "soon"}]})"};
  for (const char* text : bad)
    EXPECT_THROW(AnimationCurve::FromJson(nlohmann::json::parse(text)), std::invalid_argument) << text;
}

// Frames of exactly 0.1 s.
class Animations : public ::testing::Test {
 protected:
  static Platform::ApplicationDef TenthOfASecond() {
    Platform::ApplicationDef def;
    def.clock = std::make_unique<Platform::SimulatedClock>(0.1);
    return def;
  }
  Platform::Application app{TenthOfASecond()};
};

TEST_F(Animations, CanvasFadeRunsFromTheAlphaItFoundToItsTarget) {
  GameObject& object = GameObject::Create("District");
  object.AddComponent<Platform::CanvasGroup>().alpha = 0.2f;
  auto& fade = object.AddComponent<Platform::CanvasFade>();
  fade.Initialize(
      AnimationSettings().Set("Duration", 0.5f).Set("Curve", AnimationCurve::Linear(0, 0, 1, 1)).Set("Target", 1.0f));
  std::vector<std::string> done;
  fade.Play([&] { done.push_back("shown"); });
  app.Step(2);
  // Two frames are 0.2 s of 0.5 s, or 0.4 of the way from 0.2 to 1, which gives 0.52.
  EXPECT_NEAR(object.GetComponent<Platform::CanvasGroup>()->alpha, 0.2f + 0.8f * 0.4f, 1e-5);
  fade.Rewind([&] { done.push_back("hidden"); });  // replaces the pending callback
  app.Step(10);
  // Rewinding returns to the alpha found when the fade was first played, not to 0.
  EXPECT_NEAR(object.GetComponent<Platform::CanvasGroup>()->alpha, 0.2f, 1e-5);
  EXPECT_EQ(done, std::vector<std::string>{"hidden"});
  EXPECT_FALSE(fade.isRunning());
}

// Even with no time to fill, the callback waits for a frame, so the caller can finish its own work
// after Play before it is called.
TEST_F(Animations, ZeroDurationArrivesInTheNextFrame) {
  GameObject& object = GameObject::Create("Panel");
  auto& fade = object.AddComponent<Platform::CanvasFade>();
  fade.duration = 0;
  int done = 0;
  fade.Play([&] { ++done; });
  EXPECT_EQ(done, 0);
  app.Step();
  EXPECT_EQ(done, 1);
  // The test adds no CanvasGroup itself; the one read here came with the fade.
  EXPECT_FLOAT_EQ(object.GetComponent<Platform::CanvasGroup>()->alpha, 1);
}

TEST_F(Animations, ScaleAnimationWaitsItsDelayEachRun) {
  GameObject& object = GameObject::Create("Place");
  auto& box = object.AddComponent<Platform::RectTransform>();
  box.SetLocalScale({0, 0, 1});
  auto& scale = object.AddComponent<Platform::ScaleAnimation>();
  scale.Initialize(AnimationSettings()
                       .Set("Duration", 0.5f)
                       .Set("Delay", 1.0f)
                       .Set("Curve", std::monostate{})
                       .Set("Target", Platform::Vector3{1, 1, 0}));
  int arrived = 0;
  scale.Play([&] { ++arrived; });
  // Ten frames use up exactly the 1 s delay, so the scale has not moved yet. The next five cover
  // the 0.5 s of motion.
  app.Step(10);
  EXPECT_EQ(box.localScale(), (Platform::Vector3{0, 0, 1}));
  app.Step(5);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(box.localScale(), (Platform::Vector3{1, 1, 0}));
  scale.Rewind([&] { ++arrived; });
  // The delay applies to the rewind as well: 14 frames are 1.4 s of the 1.5 s needed, so the
  // callback is still one frame away.
  app.Step(14);
  EXPECT_EQ(arrived, 1);
  app.Step(1);
  EXPECT_EQ(arrived, 2);
  EXPECT_EQ(box.localScale(), (Platform::Vector3{0, 0, 1}));
}

TEST_F(Animations, EnterFromRightStartsWhollyOutsideItsParent) {
  GameObject& parent = GameObject::Create("Map");
  parent.AddComponent<Platform::RectTransform>().SetSizeDelta({500, 800});
  GameObject& object = GameObject::Create("Zoom", &parent);
  auto& box = object.AddComponent<Platform::RectTransform>();
  // The values are the two anchors, the pivot, the position and the size. The pivot is off centre
  // so that its share of the width shows in the expected origin.
  box.SetLayout({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {30, 40}, {200, 100}});
  auto& slide = object.AddComponent<Platform::EnterFromRight>();
  slide.Initialize(AnimationSettings().Set("Duration", 0.5f));
  slide.Play();
  EXPECT_EQ(slide.target(), (Platform::Vector2{30, 40}));
  // The start lies to the right by the parent's width plus the part of the box left of its pivot:
  // 30 + 500 + 50 = 580. The height does not change.
  EXPECT_EQ(slide.origin(), (Platform::Vector2{30 + 500 + 0.25f * 200, 40}));
  app.Step();
  // One frame is a fifth of the duration, so four fifths of the 550 units remain: 30 + 440 = 470.
  EXPECT_NEAR(box.anchoredPosition().x, 30 + 550 * 0.8f, 1e-3);
  app.Step(5);
  EXPECT_EQ(box.anchoredPosition(), (Platform::Vector2{30, 40}));
  slide.Rewind();
  app.Step(5);
  EXPECT_NEAR(box.anchoredPosition().x, 580, 1e-3);
}

// Receives the marks of a clip the way a cutscene does.
class MarkReceiver : public Platform::Component {
 public:
  std::vector<std::string> calls;
  bool pauseAtMarks = false;
};

class KeyframeAnimation : public Animations {
 protected:
  KeyframeAnimation() {
    // Clips name their operations as text, and this ties "Mark" to the receiver type, so it must
    // be registered before a clip is played.
    Platform::AnimationEvents::Register<MarkReceiver>("Mark", [](MarkReceiver& r, const Platform::AnimationEvent& e) {
      r.calls.push_back(e.stringParameter);
      // Disabling the animator from inside its own event is what pauses the clip at the mark.
      if (r.pauseAtMarks) r.GetComponent<Platform::Animator>()->SetEnabled(false);
    });
    GameObject::Create("Panel", &root).AddComponent<Platform::CanvasGroup>();
    receiver = &root.AddComponent<MarkReceiver>();
    animator = &root.AddComponent<Platform::Animator>();
  }

  // The events are listed with the later one first, so the expected order of calls shows that they
  // follow their times and not their places in the file.
  std::shared_ptr<const Platform::AnimationClip> Clip(bool loop) {
    return Platform::AnimationClip::FromJson(nlohmann::json::parse(std::string(R"({
      "length": 2, "loop": )") + (loop ? "true" : "false") + R"(,
      "tracks": [{"path": "Panel", "property": "CanvasGroup.alpha", "curve": {"linear": [0, 0, 2, 1]}}],
      "events": [{"time": 1.5, "function": "Mark", "string": "second"}, {"time": 0.5, "function": "Mark", "string": "first"}]
    })"),
                                             "Scene");
  }

  float alpha() { return root.FindChild("Panel")->GetComponent<Platform::CanvasGroup>()->alpha; }

  // Initialised before the constructor's body, which adds the child and the components to it; the
  // application in the base class already exists by then.
  GameObject& root = GameObject::Create("Cutscene");
  MarkReceiver* receiver = nullptr;
  Platform::Animator* animator = nullptr;
};

TEST_F(KeyframeAnimation, TracksFollowTheClockAndMarksCallInOrder) {
  animator->Play(Clip(false));
  // One second is half of the clip: alpha is 0.5, and only the mark at 0.5 s has been passed.
  app.Step(10);
  EXPECT_NEAR(alpha(), 0.5f, 1e-5);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"first"});
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5);
  // Four seconds have now passed for a clip of two. Without looping, it holds its last values and
  // does not call its marks again.
  app.Step(30);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
  EXPECT_FLOAT_EQ(alpha(), 1);
}

TEST_F(KeyframeAnimation, AMarkThatPausesHoldsTheTimeUntilResumed) {
  receiver->pauseAtMarks = true;
  animator->Play(Clip(false));
  // Twenty frames would reach the end, but the time stops exactly at the mark, where alpha is 0.5
  // / 2 = 0.25.
  app.Step(20);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"first"});
  EXPECT_FLOAT_EQ(animator->time(), 0.5f);
  EXPECT_NEAR(alpha(), 0.25f, 1e-5);
  animator->SetEnabled(true);
  // Nine frames lead from 0.5 s to 1.4 s, just short of the second mark; the tenth reaches it. The
  // first mark is not called again on resuming.
  app.Step(9);
  EXPECT_EQ(receiver->calls.size(), 1u);
  app.Step(1);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_FLOAT_EQ(animator->time(), 1.5f);
}

TEST_F(KeyframeAnimation, LoopingClipCallsItsMarksEveryRound) {
  animator->Play(Clip(true));
  // The 4.5 s are two full rounds and 0.5 s of a third, so the first mark is called three times
  // and the second twice. The normalized time counts the current round alone: 0.5 / 2 = 0.25.
  app.Step(45);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"first", "second", "first", "second", "first"}));
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4);
}

// Neither a missing object nor an unknown operation stops the playback; each is logged with the
// name needed to find it in the clip.
TEST_F(KeyframeAnimation, MissingTargetsAndReceiversAreReported) {
  Platform::LogCapture log;
  animator->Play(Platform::AnimationClip::FromJson(nlohmann::json::parse(R"({
    "length": 1, "tracks": [{"path": "Nowhere", "property": "CanvasGroup.alpha", "curve": {"linear": [0, 0, 1, 1]}}],
    "events": [{"time": 0.2, "function": "NoSuchOperation"}]})"),
                                                   "Broken"));
  app.Step(5);
  EXPECT_TRUE(log.Contains("cannot set CanvasGroup.alpha on \"Nowhere\"", Platform::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("\"NoSuchOperation\" of Broken has no receiver", Platform::LogLevel::Warning));
}

TEST(AnimationClipFile, BadEntriesNameTheClipAndEntry) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message has to point at the entry by its index, and a curve's own error is passed on
  // behind the track it belongs to. The event at 2 s is refused because the clip lasts only 1 s.
  const Case cases[] = {
      {R"({"length": -1})", "length must not be negative"},
      {R"({"length": 1, "tracks": [{"property": "CanvasGroup.alpha"}]})", "tracks[0] needs a curve"},
      {R"({"length": 1, "tracks": [{"property": "X", "curve": {"keys": 1}}]})", "tracks[0]: animation curve"},
      {R"({"length": 1, "events": [{"time": 2, "function": "Pause"}]})", "events[0]: time lies outside"},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "events[0] needs a function"},
  };
  for (const auto& c : cases) {
    try {
      Platform::AnimationClip::FromJson(nlohmann::json::parse(c.json), "Intro");
      // Reached only when a bad clip loads without an exception; otherwise such a case would pass
      // unnoticed.
      ADD_FAILURE() << c.json;
    } catch (const Platform::ResourceError& error) {
      EXPECT_NE(std::string(error.what()).find("animation clip Intro"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
