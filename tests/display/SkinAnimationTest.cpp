/*
 * Steps a simulated display scene frame by frame to check skin animations and the mode that shows
 * only the newest entry. An animation sits on a view, waits its delay, runs its duration and
 * removes itself. With tapRewind it also pauses the queue and leaves a "FlowAnimation" event
 * there; once the forward run is over the queue reaches that event, and the animation runs
 * backward before it ends. The second fixture adds entries to the flow and watches parents and
 * alphas as newer entries, scrolling or a switch change what is visible. Step counts assume sixty
 * frames a second, so change them together with the durations.
 */
#include <gtest/gtest.h>

#include "DisplayScene.h"
#include "display/MessageFadeOut.h"
#include "display/SkinAnimation.h"
#include "engine/presentation/EventNames.h"
#include "platform/Hash.h"
#include "platform/animation/CanvasFade.h"
#include "platform/core/Time.h"
#include "platform/ui/OnOffEvent.h"

#include <cmath>

namespace DisplayTest {
namespace {

class SkinAnimationTest : public DisplayScene {
 protected:
  void SetUp() override { Build(); }

  // Attaches a fade from 0 to 1 to a fresh view; returns the view.
  GameObject& FadingView(float delay, float duration, bool tapRewind) {
    GameObject& view = *pool->Instantiate("Message");
    auto data = std::make_shared<SkAnimation::FloatData>();
    data->delay = delay;
    data->duration = duration;
    data->tapRewind = tapRewind;
    data->origin = 0;
    data->target = 1;
    AddSkinAnimation(view, "Fade")->Initialize(*data);
    return view;
  }
  // Steps until the view has no skin animation left; the simulated time it took.
  double RunUntilEnded(GameObject& view, int maxFrames = 600) {
    const double start = Platform::Time::time();
    // The frame limit keeps an animation that never ends from hanging the test; the time returned
    // then covers all the frames and misses the expected value.
    for (int i = 0; i < maxFrames && view.GetComponent<SkinAnimation>(); ++i) app.Step();
    return Platform::Time::time() - start;
  }
};

TEST_F(SkinAnimationTest, DelayThenDurationThenTheAnimationRemovesItself) {
  GameObject& view = FadingView(1, 0.5f, false);
  const double took = RunUntilEnded(view);
  // 1 of delay plus 0.5 of duration, with three frames of tolerance for starting and removal.
  EXPECT_NEAR(took, 1.5, 3.0 / 60);
  auto* group = view.GetComponent<Platform::CanvasGroup>();
  ASSERT_NE(group, nullptr) << "the group is kept for the next use of the pooled view";
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_FALSE(group->ignoreParentGroups);
}

TEST_F(SkinAnimationTest, TapToRewindHoldsTheQueueUntilItsBackwardRunEnds) {
  const double start = Platform::Time::time();
  GameObject& view = FadingView(1, 0.5f, true);
  app.Step();
  ASSERT_FALSE(queue->queue().empty());
  EXPECT_EQ(queue->queue().front().hash, Platform::StringToHash(EventName::FlowAnimation));
  // About one second in, the forward run still has half a second to go, so the event must be
  // waiting and the queue paused.
  app.Step(60);
  EXPECT_TRUE(queue->pause()) << "held while the forward run plays";
  EXPECT_EQ(queue->queue().size(), 1u);
  // The queue then runs "FlowAnimation" (its policy decides when), which rewinds the animation.
  for (int i = 0; i < 600 && view.GetComponent<SkinAnimation>(); ++i) {
    if (queue->mode() == QueueMode::Input) queue->PressInput();
    app.Step();
  }
  EXPECT_EQ(view.GetComponent<SkinAnimation>(), nullptr);
  // Forward and backward runs each take delay plus duration, 2 * (1 + 0.5) = 3, less one frame of
  // tolerance.
  EXPECT_GE(Platform::Time::time() - start, 3.0 - 1.0 / 60) << "the backward run waits its delay again";
  EXPECT_FALSE(queue->pause());
  EXPECT_TRUE(queue->queue().empty());
}

TEST_F(SkinAnimationTest, RewindRequestOfAViewGoneFindsNothing) {
  GameObject& view = FadingView(0, 0.1f, true);
  app.Step();
  // Destroys the view itself while its request is still queued, unlike a return to the pool.
  Platform::Object::Destroy(&view);
  app.Step();
  // The test lifts the pause by hand, so the queue can reach the request whatever the destroyed
  // animation did about it. The request must then be used up without a target.
  queue->SetPause(false);
  queue->PressInput();
  app.Step();
  EXPECT_TRUE(queue->queue().empty());
}

TEST_F(SkinAnimationTest, ScaleAndDarkenScreenFollowTheirValues) {
  GameObject& helperObject = GameObject::Create("Helper");
  Box(helperObject);
  GameObject& black = GameObject::Create("Black", &helperObject);
  Box(black);
  black.AddComponent<Platform::Image>();
  auto& helper = helperObject.AddComponent<SkAnimation::AnimationHelper>();
  helper.m_blackScreen = black;
  // Starts inactive, so finding it active later shows that the animation switched it on.
  black.SetActive(false);

  GameObject& view = *pool->Instantiate("Message");
  auto scale = std::make_shared<SkAnimation::Vector3Data>();
  scale->duration = 0.5f;
  scale->origin = {0, 0, 1};
  scale->target = {1, 1, 1};
  AddSkinAnimation(view, "Scale")->Initialize(*scale);
  auto darken = std::make_shared<SkAnimation::ColorData>();
  darken->duration = 0.5f;
  darken->origin = Platform::Color::Clear();
  darken->target = {0, 0, 0, 0.5f};
  AddSkinAnimation(view, "DarkenScreen")->Initialize(*darken);
  // Sixteen frames are about half of the 0.5 second run: the scale is near 0.5 and the alpha near
  // half of its 0.5 target, 0.25. Thirty more frames take both animations well past their end.
  app.Step(16);
  EXPECT_TRUE(black.activeSelf());
  EXPECT_NEAR(Box(view).localScale().x, 0.5f, 0.05f);
  EXPECT_NEAR(black.GetComponent<Platform::Image>()->color.a, 0.25f, 0.03f);
  app.Step(30);
  EXPECT_FLOAT_EQ(Box(view).localScale().x, 1);
  EXPECT_FALSE(black.activeSelf()) << "hidden again at the end";
}

class DisplayOnlyLastTest : public DisplayScene {
 protected:
  void SetUp() override {
    GameObject& onOff = GameObject::Create("Switch");
    switchObject = &onOff;
    Build(true);
  }
  // Takes a view from the pool, lets the creator fill it for a width of 720 and hands it to the
  // flow with its template and skin names. The final false marks the message as not new, so no
  // entry animation interferes.
  void Show(const std::string& text) {
    GameObject* view = pool->Instantiate("Message");
    Margin margin;
    flow->AddObject(*creator->Create(*view, text, "Narrator", 720, margin, false), margin, {"Message", "Narrator"});
  }
  GameObject* switchObject = nullptr;
};

TEST_F(DisplayOnlyLastTest, TheNewestEntryShowsInTheOverlayAndGoesBackToItsSlot) {
  auto* group = flow->GetComponent<Platform::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 0) << "the history is hidden";
  ASSERT_NE(flow->container(), nullptr);
  Show("First");
  RectTransform* first = flow->last();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentRect(), flow->container());
  Show("Second");
  // Only the newest entry lives in the overlay; adding another sends the previous one back to its
  // chunk, where it fades out.
  EXPECT_EQ(first->parentRect(), &Chunks()[0]->rectTransform());
  EXPECT_FLOAT_EQ(first->anchoredPosition().y, 0) << "back at its place at the chunk's top";
  EXPECT_NE(first->gameObject().GetComponent<MessageFadeOut>(), nullptr);
  app.Step(25);
  EXPECT_EQ(first->gameObject().GetComponent<MessageFadeOut>(), nullptr) << "gone after a third of a second";
  // Once it stops ignoring parent groups, the old entry falls under the history's alpha of 0 and
  // is hidden with the rest.
  EXPECT_FALSE(first->gameObject().GetComponent<Platform::CanvasGroup>()->ignoreParentGroups);
}

TEST_F(DisplayOnlyLastTest, AShortConversationNeverShowsItsHistory) {
  Show("Only");
  // A position of 0.8 is far from the bottom, yet a single entry is shorter than the screen, so
  // there is no history to scroll to.
  flow->OnScrollRectValueChanged({0, 0.8f});
  app.Step(20);
  EXPECT_FLOAT_EQ(flow->GetComponent<Platform::CanvasGroup>()->alpha, 0);
}

TEST_F(DisplayOnlyLastTest, ScrollingUpShowsTheHistoryAndComingBackHidesIt) {
  for (int i = 0; i < 40; ++i) Show("Line " + std::to_string(i));
  ASSERT_GT(flow->GetHeight(), 1280);
  app.Step(30);  // the column settles: the real scroll view stops reporting changes
  // The handler is called directly with 0 as the bottom. It judges direction against the previous
  // position, so the order of these three calls matters.
  flow->OnScrollRectValueChanged({0, 0.5f});
  app.Step(20);
  EXPECT_FLOAT_EQ(flow->GetComponent<Platform::CanvasGroup>()->alpha, 1);
  // Moving down, within a tenth of a screen of the bottom: hidden again.
  const float tenth = 1280 / flow->GetHeight() * 0.1f;
  flow->OnScrollRectValueChanged({0, tenth * 0.5f});
  app.Step(20);
  EXPECT_FLOAT_EQ(flow->GetComponent<Platform::CanvasGroup>()->alpha, 0);
  // Leaving the bottom upward shows it at once, even that close.
  flow->OnScrollRectValueChanged({0, tenth * 0.9f});
  app.Step(20);
  EXPECT_FLOAT_EQ(flow->GetComponent<Platform::CanvasGroup>()->alpha, 1);
}

}  // namespace
}  // namespace DisplayTest

namespace DisplayTest {
namespace {

TEST_F(SkinAnimationTest, AViewLeavingMidRunReleasesTheQueue) {
  GameObject& view = FadingView(0, 2, true);
  app.Step(10);
  ASSERT_TRUE(queue->pause());
  // The pool keeps the object, so view can still be read below; the animation must nevertheless go
  // and lift its pause, or the queue would stay blocked by a message no longer on screen.
  pool->Destroy(&view);  // its chunk went off screen
  app.Step();
  EXPECT_FALSE(queue->pause());
  EXPECT_EQ(view.GetComponent<SkinAnimation>(), nullptr);
  // Lifting the pause does not remove the queued event, so the queue still has to work through it.
  for (int i = 0; i < 100 && !queue->queue().empty(); ++i) {
    if (queue->mode() == QueueMode::Input) queue->PressInput();
    app.Step();
  }
  EXPECT_TRUE(queue->queue().empty()) << "its \"FlowAnimation\" runs and finds nothing to rewind";
}

}  // namespace
}  // namespace DisplayTest

namespace DisplayTest {
namespace {

TEST_F(SkinAnimationTest, MoveToCenterTravelsToTheHelperCentreAndBackToItsPlace) {
  GameObject& helperObject = GameObject::Create("Helper");
  RectTransform& helperBox = Box(helperObject);
  helperBox.SetSizeDelta({720, 1280});
  helperObject.AddComponent<SkAnimation::AnimationHelper>();
  GameObject& parent = GameObject::Create("Chunk");
  RectTransform& parentBox = Box(parent);
  parentBox.SetSizeDelta({720, 400});
  GameObject& view = *pool->Instantiate("Message");
  RectTransform& box = Box(view);
  box.SetParent(&parentBox, false);
  box.SetSizeDelta({200, 50});
  box.SetAnchoredPosition({100, -80});
  // Taken before the animation starts, and in position() rather than anchoredPosition(), because
  // the view changes parent on the way and anchored values would not be comparable.
  const Vector2 startOnScreen = box.position();

  // This data carries no origin or target: the end points come from the view's own place and the
  // helper's centre.
  auto data = std::make_shared<SkAnimation::EmptyData>();
  data->duration = 0.5f;
  data->tapRewind = true;
  auto* move = AddSkinAnimation(view, "MoveToCenter");
  move->Initialize(*data);
  const Vector2 centre = helperBox.position();
  // Adding the horizontal and vertical distances is enough here, since on a straight path both
  // shrink by the same share.
  const float before = std::abs(startOnScreen.x - centre.x) + std::abs(startOnScreen.y - centre.y);
  app.Step(16);  // half way there
  EXPECT_EQ(box.parentRect(), &helperBox);
  const float halfway = std::abs(box.position().x - centre.x) + std::abs(box.position().y - centre.y);
  EXPECT_NEAR(halfway, before * 0.5f, before * 0.1f);

  // The forward run ends at the centre; the queue's "FlowAnimation" then brings it back.
  for (int i = 0; i < 300 && view.GetComponent<SkinAnimation>(); ++i) {
    if (queue->mode() == QueueMode::Input) queue->PressInput();
    app.Step();
  }
  EXPECT_EQ(view.GetComponent<SkinAnimation>(), nullptr);
  EXPECT_EQ(box.parentRect(), &parentBox);
  EXPECT_NEAR(box.position().x, startOnScreen.x, 0.5f);
  EXPECT_NEAR(box.position().y, startOnScreen.y, 0.5f);
}

TEST_F(DisplayOnlyLastTest, TheSwitchHidesAndShowsTheLastEntry) {
  GameObject& onOffObject = GameObject::Create("Switch", flow->gameObject().parent());
  auto& onOff = onOffObject.AddComponent<Platform::OnOffEvent>();
  MobileFlowData data;
  data.displayOnlyLast = true;
  // Initialises the flow again now that the switch stands beside it; nothing else in this test
  // links the two.
  flow->Initialize(data);
  Show("Last");
  auto* overlay = flow->container()->GetComponent<Platform::CanvasGroup>();
  ASSERT_NE(overlay, nullptr);
  // The overlay does not inherit the history's alpha of 0, so the switch has to act on the
  // overlay's own alpha.
  EXPECT_TRUE(overlay->ignoreParentGroups);
  onOff.Execute(false);
  app.Step(20);
  EXPECT_FLOAT_EQ(overlay->alpha, 0) << "hidden with the text";
  onOff.Execute(true);
  app.Step(20);
  EXPECT_FLOAT_EQ(overlay->alpha, 1);
}

}  // namespace
}  // namespace DisplayTest
