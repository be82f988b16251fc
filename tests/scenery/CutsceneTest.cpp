/*
 * Plays cutscenes in simulated time and checks how the subtitle lines, the animation and the story
 * queue wait for one another. The first fixture writes the animation and templates, and its Build
 * puts a cutscene together by hand so that a test can click through it. The second fixture leaves
 * the building to a KinematicsLoader and watches the queue, the black screen and the conversation
 * around it. Expected values depend on the running total of simulated seconds, so changing one
 * RunFor shifts the checks after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/StoryTestSupport.h"
#include "flow/queue/Queue.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "scenery/ScenerySupport.h"
#include "scenery/cutscene/Kinematic.h"
#include "scenery/cutscene/KinematicText.h"
#include "scenery/cutscene/KinematicsLoader.h"
#include "scenery/cutscene/KinematicsLoaderData.h"

namespace {

using Quillmark::Kinematic;
using Quillmark::KinematicText;
using QuillmarkTest::H;
using QuillmarkTest::ObjectBuilder;

// The subtitle story activates the mark tags its lines wait on (tags are also conditions).
class AddMarkTags final : public Quillmark::Effects::Effect {
 public:
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<AddMarkTags>(*this); }
  std::string_view TypeName() const override { return "AddMarkTags"; }

 protected:
  // Adds both tags at once for every player, since -1 has all bits set. From then on the tag
  // conditions hold, and a tagged line is held back by its mark in the animation alone.
  void Execute() override { story->AddTags({H("1"), H("2")}, Quillmark::PlayersMask(-1)); }
};

// The default mask addresses all players. A mask such as 0b10 sets bit 1 alone, and the test below
// expects such a line to be skipped.
ObjectBuilder<Quillmark::CustomPunchline> Line(const std::string& text, int32_t mask = -1) {
  return std::move(ObjectBuilder<Quillmark::CustomPunchline>().Text(text).Player(mask));
}

// Ten seconds of animation with marks at 2 s and 5 s.
constexpr const char* s_animation = R"({ "length": 10, "loop": false,
  "events": [ { "time": 2, "function": "Pause" }, { "time": 5, "function": "Pause" } ] })";

// The clip name must match the animation file the fixture writes, and the Text/Graphic child is
// where Build attaches the subtitle box.
constexpr const char* s_cutscene = R"({
  "name": "Intro",
  "components": [ { "type": "Animator", "clip": "Anims/intro" }, { "type": "Kinematic" } ],
  "children": [ { "name": "Text", "components": [ { "type": "RectTransform", "sizeDelta": [600, 200] } ],
    "children": [ { "name": "Graphic", "components": [ { "type": "RectTransform", "sizeDelta": [600, 200] } ] } ] } ] })";

// The fade of 0.1 s is short enough to finish within the 0.3 s the tests run after a click.
constexpr const char* s_subtitle = R"({
  "name": "Subtitle",
  "components": [ { "type": "RectTransform" }, { "type": "KinematicText" }, { "type": "CanvasFade", "duration": 0.1 } ],
  "children": [ { "name": "Background", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
                { "name": "Label", "components": [ { "type": "RectTransform", "sizeDelta": [500, 100] }, { "type": "Text" } ] } ] })";

class CutsceneTest : public SceneryTest::SceneryFixture {
 protected:
  // Everything is written before the first Instantiate, which looks the templates up by these
  // names.
  CutsceneTest() {
    WriteText("Anims/intro.anim.json", s_animation);
    WriteTemplate("Kinematics/Intro", s_cutscene);
    WriteTemplate("Subtitle", s_subtitle);
  }

  // The cutscene with its subtitle box, as the loader builds it.
  void Build() {
    cutscene = &Platform::Resources::Instantiate("Kinematics/Intro");
    subtitle = &Platform::Resources::Instantiate("Subtitle", cutscene->FindChild("Text/Graphic"));
    kinematic = cutscene->GetComponent<Kinematic>();
    text = subtitle->GetComponent<KinematicText>();
    animator = cutscene->GetComponent<Platform::Animator>();
    app.Step();  // the animation starts
  }

  // A box in the middle of its fade counts as not shown, as only a progress of exactly 1 passes.
  bool SubtitleShown() const { return subtitle->GetComponent<Platform::ShowHideAnimation>()->progress() == 1; }
  std::string SubtitleText() const { return subtitle->GetComponentInChildren<Platform::Text>()->text(); }

  QuillmarkTest::MemoryStorySource source;
  // These pointers stay null until Build is called; the loader tests never call it and must not
  // use them.
  Platform::GameObject* cutscene = nullptr;
  Platform::GameObject* subtitle = nullptr;
  Kinematic* kinematic = nullptr;
  KinematicText* text = nullptr;
  Platform::Animator* animator = nullptr;
};

TEST_F(CutsceneTest, SubtitlesAndAnimationWaitForEachOther) {
  source.Add("Kinematics/Intro", 1, [] {
    // The lines form a chain by index: 0 greets, 1 waits for the first mark, 2 is for the other
    // player, 3 is empty and 4 waits for the second mark.
    Quillmark::IFictionObject::EffectList effects;
    effects.push_back(std::make_shared<AddMarkTags>());
    return QuillmarkTest::Objects(Line("Hello").Start().Children({1}).Effects(std::move(effects)),
                                  Line("At the first mark").Tags({{H("1"), false}}).Children({2}),
                                  Line("For the other player", 0b10).Children({3}), Line("").Children({4}),
                                  Line("After the second mark").Tags({{H("2"), false}}));
  });
  Build();
  // Set by hand because no loader passes its settings on here; it must precede Play for the first
  // line to be measured with it.
  text->padding = 10;
  kinematic->Play("Kinematics/Intro", 0, source);
  RunFor(0.3);
  EXPECT_TRUE(SubtitleShown());
  EXPECT_EQ(SubtitleText(), "Hello");
  const auto* label = subtitle->GetComponentInChildren<Platform::Text>();
  EXPECT_FLOAT_EQ(subtitle->FindChild("Background")->GetComponent<Platform::RectTransform>()->rect().height,
                  label->preferredHeight() + 10)
      << "the background fits the text with its padding";

  // The animation is only about 0.3 s in, so the next line has to wait and the box fades out.
  kinematic->OnClick();
  RunFor(0.3);
  EXPECT_TRUE(kinematic->waiting()) << "the line tagged 1 waits for the first mark";
  EXPECT_FALSE(SubtitleShown());

  // 0.3 + 0.3 + 1.6 makes 2.2 s, just past the mark.
  RunFor(1.6);  // the animation passes its first mark at 2 s
  EXPECT_EQ(kinematic->part(), 1);
  EXPECT_TRUE(animator->enabled()) << "a line was waiting: the animation goes on";
  EXPECT_TRUE(SubtitleShown());
  EXPECT_EQ(SubtitleText(), "At the first mark");

  kinematic->OnClick();  // the other player's line is skipped; the empty line keeps the box hidden
  RunFor(0.3);
  EXPECT_FALSE(SubtitleShown());
  EXPECT_EQ(text->currentText(), "");

  // About 2.5 s have been played by now, so three more seconds would lead to 5.5 s if nothing
  // stopped the animation.
  RunFor(3);  // the second mark, at 5 s, with no line waiting for it
  EXPECT_FALSE(animator->enabled());
  const float stopped = animator->time();
  RunFor(1);
  EXPECT_FLOAT_EQ(animator->time(), stopped) << "the animation holds at its mark";

  // This one click does two things: it releases the held animation and counts the mark as reached,
  // so the part goes from 1 to 2.
  kinematic->OnClick();  // brings up the line tagged 2
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(kinematic->part(), 2);
  RunFor(0.3);
  EXPECT_EQ(SubtitleText(), "After the second mark");

  int completions = 0;
  // Added before the last click, so that an early completion would be counted too.
  kinematic->OnComplete.Add([&] { ++completions; });
  kinematic->OnClick();  // the story is over
  EXPECT_TRUE(kinematic->complete());
  // From the stop at 5 s, 0.3 + 3 leads to about 8.3 s, short of the 9 s that make 90 % of the
  // clip. The next two seconds pass it.
  RunFor(3);
  EXPECT_EQ(completions, 0) << "not before 90 % of the animation";
  RunFor(2);
  EXPECT_EQ(completions, 1);
  RunFor(2);
  EXPECT_EQ(completions, 1) << "raised once";
}

TEST_F(CutsceneTest, MissingSubtitleStoryPlaysTheAnimationAlone) {
  Build();
  int completions = 0;
  // The handler goes in before Play, since a missing story already makes the subtitles complete
  // during that call.
  kinematic->OnComplete.Add([&] { ++completions; });
  kinematic->Play("Kinematics/Missing", 0, source);
  EXPECT_TRUE(kinematic->complete());
  // Passes the marks at 2 s and 5 s, either of which would hold the animation if subtitles were
  // still expected.
  RunFor(10);
  EXPECT_TRUE(animator->enabled()) << "marks after the subtitles no longer stop the animation";
  EXPECT_EQ(completions, 1);
}

// Adds a loader, its black screen and a conversation to hide. The base constructor has already
// written the cutscene and subtitle templates that the loader asks for by name.
class CutsceneLoaderTest : public CutsceneTest {
 protected:
  CutsceneLoaderTest() {
    SetSetting("Events Handler", "DefaultEventsHandler");
    WriteTemplate("Loader", R"({
      "name": "Loader", "components": [ { "type": "KinematicsLoader", "transition": "Loader/Black", "toDeactivate": ["Loader/Conversation"] } ],
      "children": [ { "name": "Black", "components": [ { "type": "CanvasFade", "target": 1 } ] }, { "name": "Conversation" } ] })");
    root = &Platform::Resources::Instantiate("Loader");
    loader = root->GetComponent<Quillmark::KinematicsLoader>();
    Quillmark::KinematicsLoaderData data;
    data.padding = 24;
    data.prefab = "Subtitle";
    // Sets the pace of the waits below: the tests allow 0.6 s for the screen to go dark.
    data.fadeDuration = 0.5f;
    loader->Initialize(data);
    queue = &Platform::GameObject::Create("Queue").AddComponent<Quillmark::Queue>();
    app.Step();
  }

  // Hides the base fixture's scratch folder of the same name: in these tests root is the
  // instantiated Loader object.
  Platform::GameObject* root = nullptr;
  Quillmark::KinematicsLoader* loader = nullptr;
  Quillmark::Queue* queue = nullptr;
};

TEST_F(CutsceneLoaderTest, HoldsTheQueueFromLoadUntilTheCutsceneIsRemoved) {
  Platform::GameObject* black = root->FindChild("Black");
  Platform::GameObject* conversation = root->FindChild("Conversation");
  EXPECT_FALSE(black->activeSelf());
  // The queue is paused and the black screen switched on within this call, while the cutscene
  // itself comes later.
  loader->Load("Kinematics/Intro");
  EXPECT_TRUE(queue->pause());
  EXPECT_TRUE(black->activeSelf());
  EXPECT_EQ(loader->kinematic(), nullptr) << "built once the screen is dark";

  RunFor(0.6);
  ASSERT_NE(loader->kinematic(), nullptr);
  // The loader's toDeactivate list names this object; it comes back once the cutscene is gone.
  EXPECT_FALSE(conversation->activeSelf());
  auto* subtitles = loader->kinematic()->GetComponentInChildren<KinematicText>();
  ASSERT_NE(subtitles, nullptr);
  EXPECT_EQ(subtitles->padding, 24);
  EXPECT_TRUE(queue->pause());

  RunFor(10);  // no subtitle story: the cutscene ends with its animation
  EXPECT_EQ(loader->kinematic(), nullptr);
  EXPECT_TRUE(conversation->activeSelf());
  EXPECT_FALSE(queue->pause());
  // The black screen outlasts the cutscene, because it still has to fade out.
  RunFor(1);
  EXPECT_FALSE(black->activeSelf());
}

TEST_F(CutsceneLoaderTest, MissingTemplateIsReportedAndTheQueueGoesOn) {
  loader->Load("Kinematics/Nowhere");
  // Leaves time to go dark, fail to find the template and fade back. Afterwards everything Load
  // changed must be undone, or the story would stay stuck behind a paused queue.
  RunFor(2);
  EXPECT_EQ(loader->kinematic(), nullptr);
  EXPECT_FALSE(queue->pause());
  EXPECT_TRUE(root->FindChild("Conversation")->activeSelf());
  EXPECT_FALSE(root->FindChild("Black")->activeSelf());
}

}  // namespace
