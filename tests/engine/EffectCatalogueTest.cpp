/*
 * Plays story effects one at a time against a two-line story held in memory and checks what they
 * leave behind: events on the queue, calls on scene components, or changes in the story itself.
 * The fixture's listener turns executed events into readable text, while a fake component writes
 * down what it is asked. An effect must be given its story, owner and player through Initialize
 * before Play, which is why most tests go through Run. What the listener gathers adds up over a
 * test, so a test that repeats effects has to empty it between rounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoryTestSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/effects/SceneServices.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/FictionRandom.h"
#include "flow/queue/Queue.h"

namespace QuillmarkTest {
namespace {

namespace fx = Quillmark::Effects;

// Records what the scene's subsystems are asked.
class FakeServices final : public Platform::Component,
                           public fx::IAchievementReporter,
                           public fx::ICheckpointCreator,
                           public fx::IEndingReport {
 public:
  // The kind of call and its argument go into one string, so one comparison checks content and
  // order together.
  void ReportAchievement(const std::string& name) override { calls.push_back("achievement " + name); }
  void CreateCheckpoint(const std::string& name) override { calls.push_back("checkpoint " + name); }
  void Send(const std::string& id) override { calls.push_back("ending " + id); }
  std::vector<std::string> calls;
};

class EffectCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders end in a slash because the effect's own name is put straight after them:
    // "Art/Places/" and "Docks" give "Art/Places/Docks". Only the first entry spells out
    // std::pair, since the type of the whole list is deduced from it.
    for (auto [key, folder] : {std::pair{"Pictures Folder", "Art/Pictures/"},
                               {"Backgrounds Folder", "Art/Places/"},
                               {"Characters Folder", "Art/People/"},
                               {"Musics Folder", "Audio/Music/"},
                               {"Kinematics Folder", "Cutscenes/"},
                               {"Events Handler", "DefaultEventsHandler"}})
      EngineSettings::instance().SetField(key, Nrbf::Value::String(folder));
    queue = &Platform::GameObject::Create("Queue").AddComponent<Queue>();
    app.Step();
    // The tests read the posted events right after Play without stepping the application again, so
    // the queue must execute them at once.
    queue->SetNoDelay(true);
    // Joins the event's name and its parameters with " | ", as in "ChangeMusic | Audio/Music/Rain
    // | Interlude".
    queue->Executed.Add([this](const QueueObject& evt) {
      std::string line = Name(evt.hash);
      for (const auto& p : evt.parameters) line += " | " + p.ToString();
      posted.push_back(line);
    });
    // Object 0 is a plain line and object 1 a custom one; the bot priority test depends on these
    // positions and on the starting value of 250.
    source.Add("Story/Main", 2, [] {
      IStory::ObjectList objects;
      objects.push_back(MakeLine("Hi").Start().Player());
      auto custom = std::make_unique<CustomPunchline>();
      custom->botPriority = 250;
      objects.push_back(std::move(custom));
      return objects;
    });
    story = std::make_unique<Story>("Story/Main", 0, false, source);
  }

  // A hash cannot be turned back into its name, so the known names are hashed until one matches.
  // An event not listed here shows up as a bare number, so a test that expects a new event by name
  // needs that name added.
  static std::string Name(int32_t hash) {
    for (const char* n : {"AddSystemMessage", "AddPicture", "ChangeBackground", "AfterChangeBackground",
                          "ChangeCharacter", "ChangeMusic", "PlaySound", "PlayKinematic", "EnableBackgroundPanel",
                          "MapSetActive", "MapSetLayer", "MapSetZoomActive"})
      if (Platform::StringToHash(n) == hash) return n;
    return std::to_string(hash);
  }

  void SetLocalPlayer(int32_t player) { queue->SetGameData(player, false, story.get()); }

  // Initializes anew on each call, so the same effect object can be run several times, also after
  // the scene or the local player has changed.
  template <class E>
  void Run(E& effect, IFictionObject* owner = nullptr) {
    effect.Initialize(story.get(), owner, 0);
    effect.Play();
  }

  // Members are destroyed in reverse order: the story goes before the source it was built from,
  // and the application goes last. The queue is a plain pointer to a component that the fixture
  // does not delete.
  Platform::Application app;
  MemoryStorySource source;
  std::unique_ptr<Story> story;
  Queue* queue = nullptr;
  std::vector<std::string> posted;
};

TEST_F(EffectCatalogueTest, PresentationEffectsPostTheirEventsWithFolders) {
  fx::AddPicture picture;
  picture.picture = "p1";
  picture.skin = "Photo";
  fx::ChangeBackground background;
  background.background = "Docks";
  fx::ChangeCharacter character;
  character.character = "Cop";
  fx::ChangeMusic music;
  music.music = "Rain";
  music.mode = fx::MusicMode::Interlude;
  fx::PlayKinematic kinematic;
  kinematic.kinematic = "Intro";
  fx::PlaySound sound;
  sound.sound = "Door";
  fx::MapSetZoomActive zoom;
  zoom.id = "North";
  zoom.value = true;
  fx::MapSetLayer layer;
  layer.layer = 3;

  Run(picture);
  Run(background);
  Run(character);
  Run(music);
  Run(kinematic);
  Run(sound);
  Run(zoom);
  Run(layer);

  // Eight effects give nine events, as the background change posts a second one after itself. The
  // picture's skin and path travel in a single parameter with a tab between them, and the sound's
  // name gets no folder.
  const std::vector<std::string> expected = {
      "AddPicture | Photo\tArt/Pictures/p1",
      "ChangeBackground | Art/Places/Docks",
      "AfterChangeBackground",
      "ChangeCharacter | Art/People/Cop",
      "ChangeMusic | Audio/Music/Rain | Interlude",
      "PlayKinematic | Cutscenes/Intro",
      "PlaySound | Door",
      "MapSetZoomActive | North | True",
      "MapSetLayer | 3",
  };
  EXPECT_EQ(posted, expected);
}

TEST_F(EffectCatalogueTest, NeutralMessageIsFoundAgainThroughItsOwnerAndPosition) {
  auto message = std::make_shared<fx::AddNeutralMessage>();
  message->SetText("Night falls.");
  message->skin = "Narrator";
  // The message stands second in its owner's effects, behind a sound, so the position expected
  // below is "1". It is looked up in the owner, not taken from the 0 passed to Initialize.
  auto owner = MakeLine("x").Effects({std::make_shared<fx::PlaySound>(), message}).Build();
  message->Initialize(story.get(), owner.get(), 0);

  std::optional<MessageData> record;
  const auto listener = queue->Executed.Add([&](const QueueObject& evt) {
    if (const auto* data = evt.parameters.at(0).Get<MessageData>()) record = *data;
  });
  message->Play();
  // Without this the second message played below would overwrite the first one's record.
  queue->Executed.Remove(listener);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->data.text, "Night falls.");
  EXPECT_EQ(record->data.type, "EffectText");
  EXPECT_EQ(record->data.file, "Story/Main");
  EXPECT_EQ(record->data.additionnalData, std::optional<std::string>("1"));
  EXPECT_EQ(record->skin, "Narrator");
  EXPECT_FALSE(record->thisPlayer);

  // A copy with no owner has no list to be found in, and its position becomes -1.
  fx::AddNeutralMessage restored = *message;
  restored.Initialize(story.get(), nullptr, 0);
  std::optional<std::string> data;
  queue->Executed.Add(
      [&](const QueueObject& evt) { data = evt.parameters.at(0).Get<MessageData>()->data.additionnalData; });
  restored.Play();
  EXPECT_EQ(data, std::optional<std::string>("-1")) << "an effect restored from a save has no owner";
}

TEST_F(EffectCatalogueTest, MasksAreTestedAgainstThePlayerOfThisDevice) {
  auto& services = Platform::GameObject::Create("Services").AddComponent<FakeServices>();
  fx::CompleteAchievement achievement;
  achievement.name = "Sharp";
  achievement.mask.SetValue(1 << 1);
  fx::AddPicture picture;
  picture.mask.SetValue(1 << 1);

  // The mask 1 << 1 is 2, the bit of player 1. Player 0 has bit 1, which is not in it, so nothing
  // happens; player 1 matches; with -1 there is no single player to test and the effects act.
  const struct {
    int32_t localPlayer;
    bool reported;
  } cases[] = {{0, false}, {1, true}, {-1, true}};
  for (const auto& c : cases) {
    // Both lists are emptied so that the counts below belong to this case alone.
    services.calls.clear();
    posted.clear();
    SetLocalPlayer(c.localPlayer);
    Run(achievement);
    Run(picture);
    EXPECT_EQ(services.calls.size(), c.reported ? 1u : 0u) << c.localPlayer;
    EXPECT_EQ(posted.size(), c.reported ? 1u : 0u) << c.localPlayer;
  }
}

TEST_F(EffectCatalogueTest, SceneServicesAreCalledWhenPresentAndSkippedWhenNot) {
  fx::CreateCheckpoint checkpoint;
  fx::SendEndId ending;
  ending.id = "harbour";
  Run(checkpoint);  // no game loader and no ending report in the scene: nothing happens
  Run(ending);
  // The component is added only now, and the same two effect objects find it on their next run:
  // the lookup cannot have been settled for good by the first one.
  auto& services = Platform::GameObject::Create("Services").AddComponent<FakeServices>();
  Run(checkpoint);
  Run(ending);
  // The checkpoint effect was given no name, so "Checkpoint" is its default.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"checkpoint Checkpoint", "ending harbour"}));
}

TEST_F(EffectCatalogueTest, SomeAmongstTakesOneDrawPerTagWhateverTheNumber) {
  const std::vector<int32_t> tags = {H("a"), H("b"), H("c")};
  for (int32_t number : {0, 2, 5}) {
    SCOPED_TRACE(number);
    // A new story for each number keeps tags activated in an earlier round out of the count. Run
    // would use the fixture's story, hence the direct calls to Initialize and Play.
    Story fresh("Story/Main", 0, false, source);
    FictionRandom::InitState(99);
    fx::ActivateTagsAmongst effect;
    effect.hashedTags = tags;
    effect.number = number;
    effect.Initialize(&fresh, nullptr, 0);
    effect.Play();

    size_t active = 0;
    for (int32_t tag : tags) active += fresh.tags().ContainsTag({tag, false}, 0) ? 1 : 0;
    // Asking for 5 of 3 tags activates all 3, and asking for 0 activates none.
    EXPECT_EQ(active, static_cast<size_t>(std::min(number, 3)));

    // The state must be taken before the generator is seeded again. Three plain draws from the
    // same seed then have to end in the same state, which shows how many the effect used, even for
    // 0 tags.
    const auto after = FictionRandom::state();
    FictionRandom::InitState(99);
    for (int i = 0; i < 3; ++i) FictionRandom::Range(0, 3);
    EXPECT_EQ(after, FictionRandom::state()) << "exactly three draws";
  }
}

// A percent of 1 stands for certainty, not for one in a hundred.
TEST_F(EffectCatalogueTest, ChanceOfOneAlwaysActs) {
  fx::ActivateTagsRandom effect;
  effect.hashedTags = {H("lucky")};
  effect.percent = 1;
  for (int seed = 0; seed < 50; ++seed) {
    FictionRandom::InitState(seed);
    // The tag left by the previous seed would otherwise make the check pass even if the effect did
    // nothing.
    story->RemoveTags(effect.hashedTags, PlayersMask());
    Run(effect);
    ASSERT_TRUE(story->tags().ContainsTag({H("lucky"), false}, 0)) << seed;
  }
}

TEST_F(EffectCatalogueTest, BotPriorityWrapsAndIgnoresOtherObjects) {
  fx::UpdateBotPriority raise;
  raise.targetPunchlineId = 1;
  raise.valueToAdd = 10;
  Run(raise);
  // The priority is kept in eight bits: 260 - 256 = 4, with no clamping at 255.
  EXPECT_EQ(dynamic_cast<CustomPunchline&>(*story->fictionObjects()[1]).botPriority, 4) << "250 + 10 modulo 256";
  // The story has objects 0 and 1 only, so 2 lies just past the end and -1 before the start.
  for (int32_t target : {0, 2, -1}) {
    raise.targetPunchlineId = target;
    Run(raise);  // a plain line, or no object at all: nothing changes and nothing breaks
  }
  EXPECT_EQ(dynamic_cast<CustomPunchline&>(*story->fictionObjects()[1]).botPriority, 4);
}

TEST_F(EffectCatalogueTest, StoryStateEffectsChangeTheStory) {
  fx::ActivateCounter create;
  create.hash = H("trust");
  create.effectValue = 8;
  create.behavior = u'c';
  create.max = 9;
  fx::UpdateCounter add;
  add.hash = H("trust");
  add.effectValue = 5;
  add.operatorToUse = u'+';
  // These two are played with their default fields; the limit of 4 checked below is such a
  // default.
  fx::SetMaxPunchlines limit;
  fx::PreventPlayerSwitch hold;
  Run(create);
  Run(add);
  Run(limit);
  Run(hold);
  // 8 + 5 would be 13, above the maximum of 9 given at creation.
  EXPECT_EQ(story->GetCounterValue(H("trust")), 9) << "clamped at its maximum";
  EXPECT_EQ(story->maxPunchlines(), 4u);
  EXPECT_FALSE(story->switchPlayerNextTurn());
  fx::DeactivateCounters remove;
  remove.hashedCounters = {H("trust")};
  Run(remove);
  // A counter that does not exist reads as -1, which tells it from one that stands at 0.
  EXPECT_EQ(story->GetCounterValue(H("trust")), -1);
}

}  // namespace
}  // namespace QuillmarkTest
