/*
 * Drives the background transitions frame by frame and checks position, opacity, shown sprite and
 * callbacks at chosen moments. A test attaches one kind of animation to the layer, gives it a
 * first resource with Set, starts a change with MakeTransition or Play, and advances the clock
 * with RunFor. A replacement has two halves of one duration each: the old resource leaves, the
 * switch callback fires, then the new one enters and the completion callback fires.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "scenery/BackgroundData.h"
#include "scenery/BackgroundTransitions.h"
#include "scenery/ScenerySupport.h"

namespace {

using Quillmark::BackgroundAnimation;
using Quillmark::SceneryResource;

// A 720-pixel-wide visible area holding one layer of the same size; transitions of one second.
class TransitionsTest : public SceneryTest::SceneryFixture {
 protected:
  // The base fixture has already set the resource root, so the sprites can be written here and
  // loaded later by path.
  TransitionsTest() {
    WriteSprite("Backgrounds/a", 720, 1280);
    WriteSprite("Backgrounds/b", 720, 1280);
    auto& area = Platform::GameObject::Create("UI");
    area.AddComponent<Platform::RectTransform>().SetSizeDelta({720, 1280});
    layer = &Platform::GameObject::Create("Layer", &area);
    layer->AddComponent<Platform::RectTransform>().SetSizeDelta({720, 1280});
  }

  static SceneryResource Sprite(const std::string& path) {
    return {SceneryResource::NameOf(path), Platform::Resources::Load<Platform::Sprite>(path), nullptr};
  }
  // This resource carries a real sprite, so what the tests see of it comes from the name "None"
  // and not from a missing image.
  static SceneryResource None() {
    return {"None", Platform::Resources::Load<Platform::Sprite>("Backgrounds/a"), nullptr};
  }

  float X() const { return layer->GetComponent<Platform::RectTransform>()->anchoredPosition().x; }
  // Gives an empty string when the object has no image or the image has no sprite, so a comparison
  // fails instead of crashing.
  std::string Shown(Platform::GameObject& object) const {
    auto* image = object.GetComponent<Platform::Image>();
    return image && image->sprite ? image->sprite->name : "";
  }

  Platform::GameObject* layer = nullptr;
  int switches = 0;
  int completions = 0;
};

// Every kind receives the same slide record, including those that do not move. The tests pass the
// kind either as a short name or as a full dotted one.
BackgroundAnimation& Attach(Platform::GameObject& layer, const char* kind) {
  auto& animation = Quillmark::AttachBackgroundAnimation(layer, kind);
  Quillmark::BackgroundSlideData data;
  data.duration = 1;
  data.startOutsideScreen = true;
  animation.Initialize(data);
  return animation;
}

TEST_F(TransitionsTest, SlideRightLeftLeavesLeftwardAndEntersFromTheRight) {
  BackgroundAnimation& slide = Attach(*layer, "SlideRightLeft");
  slide.Set(Sprite("Backgrounds/a"));
  EXPECT_FLOAT_EQ(X(), 0);
  slide.MakeTransition(
      Sprite("Backgrounds/b"), [&] { ++switches; }, [&] { ++completions; });
  // The layer travels from 0 to -720 in the first second, so five frames bring it to -360. After
  // the switch it starts from 720 and is at 360 half a second later.
  RunFor(0.5);
  EXPECT_NEAR(X(), -360, 1e-3) << "half-way out to the left";
  RunFor(0.5);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(Shown(*layer), "Backgrounds/b");
  RunFor(0.5);
  EXPECT_NEAR(X(), 360, 1e-3) << "half-way in from the right";
  // The tenth of a second beyond the two full durations leaves one spare frame for the completion.
  RunFor(0.6);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(slide.transitioning());
}

TEST_F(TransitionsTest, SlideRightRightLeavesAndEntersOnTheRight) {
  BackgroundAnimation& slide = Attach(*layer, "Quillmark.BackgroundAnimations.SlideRightRight");
  slide.Set(Sprite("Backgrounds/a"));
  slide.MakeTransition(
      Sprite("Backgrounds/b"), [&] { ++switches; }, [&] { ++completions; });
  RunFor(0.5);
  EXPECT_NEAR(X(), 360, 1e-3);
  RunFor(0.5);
  // The layer leaves and enters by the same edge, so it stands at 720 around the switch, whichever
  // half it is in.
  EXPECT_NEAR(X(), 720, 1e-3);
  RunFor(1.1);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TransitionsTest, CumulateRewindFromPartWayJumpsToShownFirst) {
  BackgroundAnimation& slide = Attach(*layer, "SlideRightLeft");
  slide.Set(None());
  EXPECT_FLOAT_EQ(X(), 720) << "an empty layer waits outside on the right";
  slide.Play();
  RunFor(0.4);
  EXPECT_NEAR(slide.rawProgress(), 0.4f, 1e-5);
  slide.Rewind();
  // Progress 0 to 1 brings a resource in and 1 to 2 takes it out. Rewinding at 0.4 skips the rest
  // of the entry and starts the exit from fully shown.
  EXPECT_FLOAT_EQ(slide.rawProgress(), 1);
  EXPECT_FLOAT_EQ(slide.progressTarget(), 2);
}

TEST_F(TransitionsTest, BrutalSwitchReplacesAfterOneDuration) {
  BackgroundAnimation& brutal = Attach(*layer, "BrutalSwitch");
  brutal.Set(Sprite("Backgrounds/a"));
  brutal.MakeTransition(
      Sprite("Backgrounds/b"), [&] { ++switches; }, [&] { ++completions; });
  RunFor(0.9);
  EXPECT_EQ(Shown(*layer), "Backgrounds/a");
  EXPECT_FLOAT_EQ(X(), 0) << "nothing moves";
  RunFor(0.2);
  EXPECT_EQ(Shown(*layer), "Backgrounds/b");
  RunFor(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(TransitionsTest, ResourceNamedNoneIsSwitchedInButNeverPlayedIn) {
  BackgroundAnimation& brutal = Attach(*layer, "BrutalSwitch");
  brutal.Set(Sprite("Backgrounds/a"));
  brutal.MakeTransition(
      None(), [&] { ++switches; }, [&] { ++completions; });
  // Three seconds is longer than the two a full replacement takes, so the missing completion is
  // not a matter of time. The transition stays open at progress 0, with the new resource switched
  // in but not entering.
  RunFor(3);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(brutal.transitioning());
  EXPECT_FLOAT_EQ(brutal.rawProgress(), 0);
}

TEST_F(TransitionsTest, CrossFadeSwapsLayersAtTheSwitchPoint) {
  BackgroundAnimation& cross = Attach(*layer, "CrossFade");
  cross.Set(Sprite("Backgrounds/a"));
  // The static_cast has no run-time check and relies on the kind attached above being "CrossFade".
  auto* other = static_cast<Quillmark::CrossFade&>(cross).transitionObject();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->activeSelf());
  EXPECT_EQ(other->layer, 5) << "on the interface layer";

  cross.MakeTransition(
      Sprite("Backgrounds/b"), [&] { ++switches; }, [&] { ++completions; });
  EXPECT_TRUE(other->activeSelf());
  EXPECT_EQ(other->GetSiblingIndex(), layer->GetSiblingIndex() + 1) << "the incoming resource above the layer";
  EXPECT_EQ(Shown(*other), "Backgrounds/b");
  RunFor(0.5);
  // The fade spans both durations, two seconds in all. After half a second a quarter is done,
  // which gives 0.75 for the old resource and 0.25 for the new one.
  EXPECT_NEAR(layer->GetComponent<Platform::CanvasGroup>()->alpha, 0.75f, 1e-4);
  EXPECT_NEAR(other->GetComponent<Platform::CanvasGroup>()->alpha, 0.25f, 1e-4);

  RunFor(0.5);
  EXPECT_EQ(switches, 1);
  // Sprites and stacking order are exchanged together, so the new picture stays above the old one
  // on screen while the layer itself becomes its holder.
  EXPECT_EQ(Shown(*layer), "Backgrounds/b");
  EXPECT_EQ(Shown(*other), "Backgrounds/a");
  EXPECT_EQ(other->GetSiblingIndex() + 1, layer->GetSiblingIndex()) << "the old resource now below";

  RunFor(1.1);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(layer->GetComponent<Platform::CanvasGroup>()->alpha, 1);
  EXPECT_FALSE(other->activeSelf());
}

}  // namespace
