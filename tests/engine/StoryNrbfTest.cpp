/*
 * Takes story state through the Nrbf form and back and checks that nothing is lost on the way.
 * Tests play a small two-file story through the fixture, save it, convert the record with
 * StoryNrbf and compare or replay what comes back. Effects need a codec that StoryNrbf holds
 * outside a single test, so the fixture installs its own in SetUp and puts the former one back in
 * TearDown. Other tests cover the reuse of kept forms, files of persistent data, damaged records
 * and the state of FictionRandom.
 */
#include "StoryTestSupport.h"
#include "engine/settings/FictionRandom.h"
#include "engine/story/StoryNrbf.h"
#include "flow/save/DataManager.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace QuillmarkTest {
namespace {

// A value through the bytes and back, as a save file carries it.
Nrbf::Value ThroughBytes(const Nrbf::Value& value) { return Nrbf::Read(Nrbf::Write(value)); }

// Queued RecordingEffects saved as a record with their delay and name.
class StoryNrbfTest : public StoryFixture {
 protected:
  void SetUp() override {
    // Both functions capture the fixture, because restored effects write to its played list. They
    // must therefore be taken out again before the fixture is destroyed.
    m_previous = StoryNrbf::SetEffectCodec(
        {[this](const Effects::Effect& effect) {
           auto type = std::make_shared<const Nrbf::ClassType>(
               Nrbf::ClassType{"Test.RecordingEffect",
                               std::string(Nrbf::kGameLibrary),
                               {{"delayed", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Byte)}},
                               true,
                               false});
           // The delay is the record's one member. The name of the effect is not written, so it
           // cannot come back.
           return Nrbf::Value(std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{effect.delayed}));
         },
         [this](const Nrbf::Value& value) -> std::shared_ptr<Effects::Effect> {
           // The fixed name tells a restored effect from the original: the queued one is called
           // "late", so "restored" in the played list shows that it came through this function.
           return std::make_shared<RecordingEffect>(&played, "restored", value.AsClass().Get("delayed").As<uint8_t>());
         }});
    // Both files have two players. Selecting a queues "late" with two turns to wait, and its child
    // b loads Ep/B, so two selections reach a save with a waiting effect and two files seen.
    source.Add("Ep/A", 2, [this] {
      return Objects(MakeLine("a").Start().Player().Once().Children({1}).Effects(
                         {std::make_shared<RecordingEffect>(&played, "late", 2)}),
                     MakeLine("b").Player().Effects({std::make_shared<LoadFileEffect>("Ep/B")}));
    });
    source.Add("Ep/B", 2,
               [] { return Objects(MakeLine("b0").Start().Player().Children({1}), MakeLine("b1").Player()); });
  }
  // Gives later tests the codec that was installed before this one.
  void TearDown() override { StoryNrbf::SetEffectCodec(std::move(m_previous)); }

  // Names of the effects that have run, in the order they ran.
  std::vector<std::string> played;

 private:
  StoryNrbf::EffectCodec m_previous;
};

TEST_F(StoryNrbfTest, StoryRecordSurvivesTheBytes) {
  auto story = Make("Ep/A");
  // With synchronous loading Ep/B is already the story's file when the record is saved after the
  // second selection.
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  story->Select(Next(*story).result->at(0));  // to Ep/B
  // The masks name players by bit: 0b10 is player 1 and 0b01 is player 0, so tags and bans differ
  // between the players.
  story->AddTags({7, 8}, PlayersMask(0b10));
  story->BanishTags({9}, PlayersMask(0b01));
  story->AddCounter(H("gold"), -5, false, u'l', -10, 10);
  const StoryRecord saved = story->Save();

  const StoryRecord read = StoryNrbf::ToStoryRecord(ThroughBytes(StoryNrbf::FromStoryRecord(saved)));
  EXPECT_EQ(read.file, "Ep/B");
  EXPECT_EQ(read.randomize, saved.randomize);
  EXPECT_EQ(read.playersNumber, 2);
  EXPECT_EQ(read.playerID, saved.playerID);
  EXPECT_EQ(read.tags, saved.tags);
  EXPECT_EQ(read.counters, saved.counters);
  ASSERT_EQ(read.queue.size(), 1u);
  // Line a queued the effect with two turns and selecting b used one of them. The effect's own
  // delay, checked next, still reads 2.
  EXPECT_EQ(read.queue[0].turnsLeft, 1);
  EXPECT_EQ(read.queue[0].effect->delayed, 2);
  EXPECT_EQ(read.maxPunchlines, saved.maxPunchlines);
  EXPECT_EQ(read.loadFilesAsync, false);
  EXPECT_EQ(read.switchPlayerNextTurn, true);
  EXPECT_EQ(read.justLoadedFile, true);
  // The slash of a file name becomes a dash in its key. Ep/A keeps its entry after the story has
  // moved on to Ep/B.
  EXPECT_EQ(read.pDataKeys, (std::vector<std::string>{"Ep-A.bytes", "Ep-B.bytes"}));
  EXPECT_EQ(read.pDataValues, saved.pDataValues);
  // Nothing has been selected in Ep/B yet, so there is no current object to give an index for.
  EXPECT_EQ(read.current, -1);
}

// Each save may take the per-object data of the last one; what it writes stays what a save made
// from nothing writes, through a game that uses lines and loads another file.
TEST_F(StoryNrbfTest, SavesReusingTheLastFormsWriteTheSameBytes) {
  auto story = Make("Ep/A");
  story->SetLoadFilesAsync(false);
  StoryNrbf::PersistentDataForms forms;
  // One saved record is converted twice, with and without the kept forms, so a difference in the
  // bytes can come from the reuse alone.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const StoryRecord saved = story->Save();
    EXPECT_EQ(Nrbf::Write(StoryNrbf::FromStoryRecord(saved, &forms)), Nrbf::Write(StoryNrbf::FromStoryRecord(saved)));
  };
  check("the first save");
  // Nothing has changed since the forms were filled, so this pass exercises plain reuse. The next
  // ones change a used flag and then add the data of a second file.
  check("again, nothing changed");
  story->Select(Next(*story).result->at(0));
  check("a line used");
  story->Select(Next(*story).result->at(0));
  check("another file loaded");
  check("again, nothing changed");
}

TEST_F(StoryNrbfTest, KeptFormsAreRemadeOnlyForTheObjectsThatChanged) {
  using Container = std::vector<PersistentData>;
  // Returns the addresses of the item objects, which show whether an item was reused or rebuilt.
  // They stay valid as long as the form that holds the items.
  const auto objects = [](const Nrbf::Value& form) {
    std::vector<const Nrbf::Object*> items;
    for (const Nrbf::Value& item : form.AsClass().Get("objects").AsArray().items) items.push_back(&item.AsClass());
    return items;
  };
  StoryNrbf::PersistentDataForms forms;
  const Container first{{false}, {false}, {false}};
  const Nrbf::Value a = forms.Of(0, first);
  EXPECT_EQ(&forms.Of(0, first).AsClass(), &a.AsClass()) << "an unchanged container is the same value";
  const Container used{{false}, {true}, {false}};
  // The form a is still held here, so its objects stay alive and a rebuilt item cannot get the
  // address of an old one.
  const Nrbf::Value b = forms.Of(0, used);
  const auto before = objects(a), after = objects(b);
  ASSERT_EQ(after.size(), 3u);
  // Just the middle flag went from false to true, so the first and third items must be the same
  // objects as before.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  struct Case {
    const char* what;
    size_t index;
    Container container;
  };
  // The same forms object serves all cases in turn, so each starts from what the one before left:
  // index 0 goes from three items to four, then to one, then to none. Index 3 has not been used
  // before and follows no index 1 or 2.
  for (const Case& c : std::vector<Case>{{"grown", 0, {{false}, {true}, {false}, {true}}},
                                         {"shrunk", 0, {{true}}},
                                         {"emptied", 0, {}},
                                         {"another container", 3, {{true}, {false}}}}) {
    SCOPED_TRACE(c.what);
    // A conversion made from nothing is the reference for what the kept form must write.
    EXPECT_EQ(Nrbf::Write(forms.Of(c.index, c.container)), Nrbf::Write(StoryNrbf::FromPersistentData(c.container)));
    EXPECT_EQ(StoryNrbf::ToPersistentData(forms.Of(c.index, c.container)), c.container);
  }
}

TEST_F(StoryNrbfTest, StoryRecordMembersAreTheKeysInOrder) {
  auto story = Make("Ep/A");
  const Nrbf::Value value = StoryNrbf::FromStoryRecord(story->Save());
  const Nrbf::ClassType& type = value.AsClass().type();
  EXPECT_EQ(type.name, "Quillmark.Story");
  EXPECT_EQ(type.library, "Quillmark, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  std::vector<std::string> names;
  for (const auto& member : type.members) names.push_back(member.name);
  // Vectors compare place by place, so moving a member fails this test as surely as renaming it.
  EXPECT_EQ(names, (std::vector<std::string>{"file", "randomize", "playersNumber", "playerID", "tags", "counters",
                                             "queue", "maxPunchlines", "loadFilesAsync", "switchPlayerNextTurn",
                                             "justLoadedFile", "pDataKeys", "pDataValues", "current"}));
}

TEST_F(StoryNrbfTest, StoryDataRestoresAPlayableStory) {
  auto story = Make("Ep/A");
  story->Select(Next(*story).result->at(0));
  const StoryData data(std::shared_ptr<Story>(std::move(story)), 1, -1);
  // The source is passed along because the loaded story must get its fiction objects from there;
  // the record supplies the state laid over them.
  const StoryData read = StoryNrbf::ToStoryData(ThroughBytes(StoryNrbf::FromStoryData(data)), source);
  EXPECT_EQ(read.lastPunchlineIdx(), 1);
  EXPECT_EQ(read.player(), -1);
  ASSERT_NE(read.story(), nullptr);
  Story& restored = *read.story();
  EXPECT_TRUE(restored.fictionObjects()[0]->used()) << "only-once state came back through the save";
  EXPECT_EQ(restored.currentObject(), restored.fictionObjects()[0].get());
  // Line a is a player line in a story for two, so selecting it before the save had passed the
  // turn from 0 to 1.
  EXPECT_EQ(restored.currentPlayer(), 1);
  restored.Select(Next(restored).result->at(0));  // b: the queued effect has one turn left
  // Selecting b uses the first of the two turns, so the effect still waits. The selection of b0
  // uses the second and runs it.
  EXPECT_TRUE(played.empty());
  restored.Select(Next(restored).result->at(0));  // b0 in Ep/B
  EXPECT_EQ(played, std::vector<std::string>{"restored"}) << "the queue came back bound to the new story";
}

TEST_F(StoryNrbfTest, PersistentDataFileIsAnObjectsContainer) {
  const PersistentDataFolder folder("game");
  const std::vector<PersistentData> container{{true}, {false}, {true}};
  folder.Write("Ep-A.bytes", container);
  // Reads the file without PersistentDataFolder, so the layout itself is checked and not just that
  // Write and Read agree.
  const auto graph = DataManager::LoadBinaryData(folder.path() / "Ep-A.bytes");
  ASSERT_TRUE(graph.has_value());
  const auto& root = graph->AsClass();
  EXPECT_EQ(root.typeName(), "Quillmark.ObjectsContainer");
  const auto& objects = root.Get("objects").AsArray();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects.items[0].AsClass().typeName(), "Quillmark.FictionObject+PersistentData");
  EXPECT_EQ(objects.items[2].AsClass().Get("used").As<bool>(), true);
  EXPECT_EQ(folder.Read("Ep-A.bytes"), container);
  folder.Write("Empty.bytes", {});
  // An empty container and a missing file are different answers: the first is a list without
  // elements, the second is no list at all.
  EXPECT_EQ(folder.Read("Empty.bytes"), std::vector<PersistentData>{});
  EXPECT_EQ(folder.Read("Missing.bytes"), std::nullopt);
}

TEST_F(StoryNrbfTest, DamagedRecordsAreErrorsNamingTheMember) {
  auto story = Make("Ep/A");
  Nrbf::Value value = StoryNrbf::FromStoryRecord(story->Save());
  // Get gives access to the member in place, so this damages the record itself. The number is
  // harmless; the Int32 type is what must be refused.
  value.AsClass().Get("playerID") = Nrbf::Value(int32_t{3});
  try {
    StoryNrbf::ToStoryRecord(value);
    // FAIL leaves the test at once. It throws nothing by default, so the handler below does not
    // see it.
    FAIL() << "a mistyped member must be refused";
  } catch (const Nrbf::Error& error) {
    EXPECT_NE(std::string(error.what()).find("Quillmark.Story.playerID"), std::string::npos) << error.what();
  }
  EXPECT_THROW(StoryNrbf::ToStoryRecord(Nrbf::Value::String("not a story")), Nrbf::Error);
  EXPECT_THROW(StoryNrbf::ToTags(Nrbf::Value(int32_t{1})), Nrbf::Error);
}

TEST_F(StoryNrbfTest, QueueWithoutAnEffectCodecCannotBeSaved) {
  auto story = Make("Ep/A");
  // Line a carries the delayed effect, so the queue is not empty and the save has something that
  // needs the codec.
  story->Select(Next(*story).result->at(0));
  const auto codec = StoryNrbf::SetEffectCodec({});
  EXPECT_THROW(StoryNrbf::FromStoryRecord(story->Save()), Nrbf::Error);
  // EXPECT_THROW does not end the test when it fails, so this line still puts the fixture's codec
  // back.
  StoryNrbf::SetEffectCodec(codec);
}

TEST(FictionRandomNrbf, StateSurvivesTheBytes) {
  FictionRandom::InitState(-77);
  // Drawing one number moves the generator on, so the state saved is one reached in use and not
  // just a fresh seed.
  FictionRandom::Range(0, 5);
  const auto state = FictionRandom::state();
  const Nrbf::Value value = Nrbf::Read(Nrbf::Write(FictionRandom::StateToValue(state)));
  EXPECT_EQ(value.AsClass().typeName(), "Quillmark.FictionRandom+State");
  EXPECT_EQ(FictionRandom::StateFromValue(value), state);
  EXPECT_THROW(FictionRandom::StateFromValue(Nrbf::Value(int32_t{4})), Nrbf::Error);
}

}  // namespace
}  // namespace QuillmarkTest
