/*
 * Sends place changes through a small scene made of a background layer, a character layer, a fade,
 * a conversation switch and an event queue. The fixture writes the resources and instantiates the
 * scene; tests that need it running call Configure, which initialises both layers and creates the
 * queue, and then post events or call Change themselves. The results are read from the sprite on
 * screen, the queue's pause flag and the active state of the objects around it. The last two tests
 * need no scene and parse the place names alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/presentation/EventNames.h"
#include "engine/settings/EngineSettings.h"
#include "flow/queue/Queue.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/Hash.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnOffEvent.h"
#include "platform/ui/Text.h"
#include "scenery/Background.h"
#include "scenery/BackgroundAnimation.h"
#include "scenery/BackgroundData.h"
#include "scenery/BackgroundName.h"
#include "scenery/BackgroundNames.h"
#include "scenery/BackgroundTransitions.h"
#include "scenery/ScenerySupport.h"

namespace {

using Quillmark::Background;
using Quillmark::BackgroundItem;
using Quillmark::Queue;

// The Background component finds its partners by path from the template's root, so "UI/Character",
// "UI/Fade" and "UI/Conversation" have to match the root's name and the names of the children
// below. Renaming a child here means changing the path as well as the FindChild calls in the
// fixture.
constexpr const char* s_sceneTemplate = R"({
  "name": "UI",
  "components": [ { "type": "RectTransform", "sizeDelta": [720, 1280] } ],
  "children": [
    { "name": "Background",
      "components": [ { "type": "RectTransform", "sizeDelta": [720, 1280] },
                      { "type": "Background", "character": "UI/Character", "fade": "UI/Fade", "hideEvent": "UI/Conversation" } ] },
    { "name": "Character",
      "components": [ { "type": "RectTransform", "sizeDelta": [300, 600] }, { "type": "BackgroundItem" } ] },
    { "name": "Fade", "components": [ { "type": "RectTransform" }, { "type": "CanvasFade", "target": 1 } ] },
    { "name": "Conversation", "components": [ { "type": "OnOffEvent" } ] }
  ] })";

// The text sits on a child and not on the label itself, which is why the tests reach it with
// GetComponentInChildren. The template is written under the name that nameObj gives in
// BackgroundSettings.
constexpr const char* s_labelTemplate = R"({
  "name": "Label",
  "components": [ { "type": "RectTransform", "sizeDelta": [200, 40] }, { "type": "BackgroundName" } ],
  "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })";

// A key is the last part of a background's path: Backgrounds/street shows the name stored under
// street. The strings are told apart by position only, one position per language. The docks have a
// string for the first language alone and the park has no entry, which gives the parser test its
// two kinds of empty answer.
constexpr const char* s_names = R"(<?xml version="1.0"?>
<Container><content>
  <entry><key>street</key><values><string>Lantern Street</string><string>Rue des Lanternes</string><string>Laternengasse</string></values></entry>
  <entry><key>docks</key><values><string>The docks</string></values></entry>
</content></Container>)";

// Varies only what the tests compare: the kind of transition, the length of the fade and whether
// animation is switched off. The start image, the label and the one-second transition stay fixed,
// so running one second after a change takes a test past the switch point.
Quillmark::BackgroundData BackgroundSettings(const std::string& kind, float fadeDuration,
                                             bool disableAnimation = false) {
  Quillmark::BackgroundData data;
  data.start = "Backgrounds/park";
  // The kind is passed on as plain text and is not checked here; an unknown one comes to light in
  // Initialize, which throws.
  data.animation = kind;
  data.disableAnimation = disableAnimation;
  auto animation = std::make_shared<Quillmark::BackgroundAnimationData>();
  animation->duration = 1;
  data.data = animation;
  data.nameObj = "Label";
  data.fadeDuration = fadeDuration;
  return data;
}

class BackgroundTest : public SceneryTest::SceneryFixture {
 protected:
  BackgroundTest() {
    SetSetting("Events Handler", "DefaultEventsHandler");
    // Templates and sprites are written first because Instantiate looks "Scene" up by name, and
    // Configure later asks for the start images in the same way.
    WriteTemplate("Scene", s_sceneTemplate);
    WriteTemplate("Label", s_labelTemplate);
    WriteText("Backgrounds.xml", s_names);
    // These sprites are twice as wide as they are high, and the expected width in the start test
    // is worked out from that ratio.
    WriteSprite("Backgrounds/park", 200, 100);
    WriteSprite("Backgrounds/street", 200, 100);
    WriteSprite("Backgrounds/docks", 200, 100);
    WriteSprite("Characters/anna", 100, 200);
    WriteSprite("Characters/ben", 100, 200);
    scene = &Platform::Resources::Instantiate("Scene");
    background = scene->FindChild("Background")->GetComponent<Background>();
    character = scene->FindChild("Character")->GetComponent<BackgroundItem>();
    conversation = scene->FindChild("Conversation")->GetComponent<Platform::OnOffEvent>();
    fade = scene->FindChild("Fade");
  }

  // Takes the background's settings from the test and keeps the character's fixed. It ends with
  // one frame, so each test that uses it acts on a scene that is already running.
  void Configure(const Quillmark::BackgroundData& data) {
    background->Initialize(data);
    Quillmark::BackgroundItemData characterData;
    characterData.start = "Characters/anna";
    characterData.animation = "BrutalSwitch";
    auto animation = std::make_shared<Quillmark::BackgroundAnimationData>();
    // At half the background's second, the character's return is over well within the one-second
    // run that follows the tap.
    animation->duration = 0.5f;
    characterData.data = animation;
    character->Initialize(characterData);
    queue = &Platform::GameObject::Create("Queue").AddComponent<Queue>();
    app.Step();
  }

  // Events are identified by the hash of their name, so the text must match exactly. Tests that
  // call Change directly bypass this route and depend on no event being handled.
  void Post(std::string_view event, Quillmark::QueueParameters parameters = {}) {
    queue->Add(Platform::StringToHash(event), std::move(parameters));
  }

  // Gives null both for a layer without an Image and for an Image without a sprite. The pointer is
  // borrowed from the image, so ask again after a change instead of keeping the old result.
  const Platform::Sprite* Shown(BackgroundItem& layer) const {
    auto* image = layer.GetComponent<Platform::Image>();
    return image ? image->sprite.get() : nullptr;
  }

  Platform::GameObject* scene = nullptr;
  Background* background = nullptr;
  BackgroundItem* character = nullptr;
  Platform::OnOffEvent* conversation = nullptr;
  Platform::GameObject* fade = nullptr;
  // Null until Configure has run, so Post must not be called before it.
  Queue* queue = nullptr;
};

TEST_F(BackgroundTest, StartResourceIsShownAtOnceInSpriteMode) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  EXPECT_TRUE(background->spriteMode());
  ASSERT_NE(Shown(*background), nullptr);
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/park");
  // The sprite's 200 by 100 is a ratio of 2, and the layer is 1280 high, so the width becomes 2 *
  // 1280 = 2560 in place of the template's 720. The image covers the screen's height and runs past
  // its sides.
  EXPECT_FLOAT_EQ(background->rectTransform()->rect().width, 2 * 1280) << "the box takes the sprite's aspect";
  EXPECT_FALSE(fade->activeSelf());
  // The label is built in advance from its template and kept inactive; a change only has to switch
  // it on.
  ASSERT_NE(background->nameObject(), nullptr);
  EXPECT_FALSE(background->nameObject()->activeSelf());

  Quillmark::Nrbf::Hashtable saved;
  background->SaveData(saved);
  character->SaveData(saved);
  // Both layers write into one table, and their keys differ only in the object's name after
  // "BackgroundItem_". Renaming a scene object therefore changes the key its saved path is stored
  // under.
  EXPECT_EQ(saved.Find("BackgroundItem_Background")->AsString(), "Backgrounds/park");
  EXPECT_EQ(saved.Find("BackgroundItem_Character")->AsString(), "Characters/anna");
}

// Follows one change through its stages: the frame that starts it, the switch point, and the tap.
// Both events are posted up front, so the second has to stay in the queue while the first holds it
// paused, and only then brings on the wait for the tap.
TEST_F(BackgroundTest, ChangeHoldsTheQueueUntilTheSwitchAndEndsOnTheNextTap) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  std::vector<bool> waits;
  // Subscribed after Configure, so the list holds only what happens from here on. Only its last
  // entry is checked; earlier notifications do not matter.
  queue->WaitForInput.Add([&](bool waiting) { waits.push_back(waiting); });
  Post(Quillmark::EventName::ChangeBackground, {"Backgrounds/street"});
  Post(Quillmark::EventName::AfterChangeBackground);
  app.Step();

  EXPECT_TRUE(queue->pause());
  // last() is the path the layer was last asked for, not what is on screen. It empties as soon as
  // the character is sent away and is back at the tap, while the sprite is checked only after the
  // return transition has had its time.
  EXPECT_EQ(character->last(), "") << "the character leaves";
  EXPECT_TRUE(fade->activeSelf());
  EXPECT_FALSE(conversation->on);
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/park") << "the old place until the switch point";

  RunFor(1);
  EXPECT_FALSE(queue->pause()) << "the switch point resumes the queue";
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/street");
  ASSERT_TRUE(background->nameObject()->activeSelf());
  EXPECT_EQ(background->nameObject()->GetComponentInChildren<Platform::Text>()->text(), "Lantern Street");
  EXPECT_FALSE(conversation->on);

  ASSERT_FALSE(waits.empty());
  EXPECT_TRUE(waits.back()) << "after a background change the queue waits for the tap";
  // The label, the conversation and the fade are checked with no frame stepped in between, so all
  // of them must react inside this call.
  queue->PressInput();
  EXPECT_FALSE(background->nameObject()->activeSelf());
  EXPECT_TRUE(conversation->on);
  EXPECT_FALSE(fade->activeSelf());
  EXPECT_EQ(character->last(), "Characters/anna") << "the character comes back through its transition";
  RunFor(1);
  EXPECT_EQ(Shown(*character)->name, "Characters/anna");

  // Unsubscribed: a later wait for the tap no longer touches the background.
  background->nameObject()->SetActive(true);
  // The label was switched on by hand just above. A handler still attached would hide it again on
  // this notification, as it did at the tap.
  queue->WaitForInput.Invoke(false);
  EXPECT_TRUE(background->nameObject()->activeSelf());
}

// The park is the start image, so the path asked for is the one already there. The request has to
// end before it pauses the queue, raises the fade or sends the character away.
TEST_F(BackgroundTest, SamePathDoesNothing) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  background->Change("Backgrounds/park");
  EXPECT_FALSE(queue->pause());
  EXPECT_FALSE(fade->activeSelf());
  EXPECT_EQ(character->last(), "Characters/anna");
}

// No sprite was written for this path. The request must be dropped before the queue is paused,
// because without a transition there would be no switch point to resume it.
TEST_F(BackgroundTest, MissingBackgroundIsIgnored) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  background->Change("Backgrounds/nowhere");
  EXPECT_FALSE(queue->pause());
  EXPECT_EQ(background->last(), "Backgrounds/park");
}

// The fade is checked after each frame and not only at the end, since a fade that flashed up for a
// single frame would otherwise go unnoticed.
TEST_F(BackgroundTest, WithoutFadeDurationTheFadeIsNeverActivated) {
  Configure(BackgroundSettings("BrutalSwitch", 0));
  background->Change("Backgrounds/street");
  for (int frame = 0; frame < 15; ++frame) {
    app.Step();
    EXPECT_FALSE(fade->activeSelf());
  }
  // Nothing was posted to make the queue wait, so the end of the wait is raised by hand. The
  // closing stage must leave the fade alone too.
  queue->WaitForInput.Invoke(false);
  EXPECT_FALSE(fade->activeSelf());
}

TEST_F(BackgroundTest, DisabledAnimationChangesAtOnceWithoutCeremony) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f, true));
  background->Change("Backgrounds/street");
  // No frame runs between the call and this check: with animation disabled the sprite has to be
  // swapped inside Change itself.
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/street");
  EXPECT_FALSE(queue->pause());
  EXPECT_EQ(character->last(), "Characters/anna");
  background->Change("Backgrounds/docks");
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/docks") << "every change, not only the first";
}

TEST_F(BackgroundTest, ResumedGameShowsItsBackgroundAtOnceAndLaterChangesTransition) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  Quillmark::Nrbf::Hashtable saved;
  saved.Set("BackgroundItem_Background", Quillmark::Nrbf::Value::String("Backgrounds/docks"));
  background->LoadData(saved);
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/docks");
  EXPECT_FALSE(queue->pause());

  background->Change("Backgrounds/street");
  EXPECT_TRUE(queue->pause()) << "the next change has its ceremony again";
  // Still the docks, because no frame has run since the change and its switch point lies ahead.
  EXPECT_EQ(Shown(*background)->name, "Backgrounds/docks");
}

// The saved path equals the one shown, so loading has nothing to swap. If loading marked the next
// change as immediate and left that mark unused here, the change to the street would lose its
// transition and the queue would not pause.
TEST_F(BackgroundTest, ResumingOnTheBackgroundShownKeepsTheNextTransition) {
  Configure(BackgroundSettings("BrutalSwitch", 0.5f));
  Quillmark::Nrbf::Hashtable saved;
  saved.Set("BackgroundItem_Background", Quillmark::Nrbf::Value::String("Backgrounds/park"));
  background->LoadData(saved);
  background->Change("Backgrounds/street");
  EXPECT_TRUE(queue->pause());
}

TEST_F(BackgroundTest, UnknownTransitionKindIsAnErrorNamingIt) {
  // Initialize is called directly, without Configure, because the error is expected from the
  // settings alone. If nothing is thrown, FAIL records the failure and leaves the test, so the
  // check on the message cannot hide it.
  try {
    background->Initialize(BackgroundSettings("BackgroundWobble", 0));
    FAIL() << "an unknown kind must be refused";
  } catch (const Quillmark::SettingsError& error) {
    EXPECT_NE(std::string(error.what()).find("BackgroundWobble"), std::string::npos) << error.what();
  }
}

// The language is an index counted from 0, so 2 picks the third string. A missing string and a
// missing entry both give an empty text; a caller cannot tell them apart.
TEST(BackgroundNamesTest, ReadsTheEntryOfTheLanguage) {
  const auto third = Quillmark::BackgroundNames::Parse(s_names, 2, "Backgrounds.xml");
  EXPECT_EQ(third.Find("street"), "Laternengasse");
  EXPECT_EQ(third.Find("docks"), "") << "no string for that language";
  EXPECT_EQ(third.Find("park"), "") << "no entry";
  EXPECT_EQ(Quillmark::BackgroundNames::Parse(s_names, 0, "Backgrounds.xml").Find("docks"), "The docks");
}

// The cases fail for different reasons: elements left open, a well-formed document with the wrong
// root, and text that is no XML. Each must end in the same error type, with the file name passed
// to Parse in the message.
TEST(BackgroundNamesTest, MalformedDocumentsAreErrorsNamingTheFile) {
  for (const char* document : {"<Container><content>", "<Other/>", "not xml at all"}) {
    SCOPED_TRACE(document);
    try {
      Quillmark::BackgroundNames::Parse(document, 0, "res/Backgrounds.xml");
      FAIL();
    } catch (const Quillmark::BackgroundNames::Error& error) {
      EXPECT_NE(std::string(error.what()).find("res/Backgrounds.xml"), std::string::npos);
    }
  }
}

}  // namespace
