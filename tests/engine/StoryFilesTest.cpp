/*
 * Drives a Story through file switches, saves and restores, and checks what is offered, stored and
 * logged along the way. Two small files point at each other, so a test walks by move-next and
 * select: a selection plays the effects of the chosen object, and a LoadFileEffect then switches
 * at once or leaves the work to the next move-next, depending on SetLoadFilesAsync. Used flags of
 * a file go to the story's persistent folder when the file is left, while Save gathers them into
 * the record. Restoring tests edit a StoryRecord by hand and build a second Story from it and the
 * same source.
 */
#include <fstream>

#include "StoryTestSupport.h"
#include "engine/settings/FictionLanguage.h"

namespace QuillmarkTest {
namespace {

// Files A and B, each starting on a menu of an only-once line that switches to the other file
// and a line that stays.
class StoryFiles : public StoryFixture {
 protected:
  // Both files have the same layout, 0 start node, 1 "switch", 2 "stay", so tests can use indices
  // and texts without caring which file is loaded. Only "switch" is marked Once, and "stay" leads
  // back to node 0.
  void SetUp() override {
    // The init-capture turns the pair's text into a std::string owned by the builder, which
    // outlives this loop.
    for (const auto& [file, other] : {std::pair{"Episodes/A", "Episodes/B"}, std::pair{"Episodes/B", "Episodes/A"}})
      source.Add(file, 1, [other = std::string(other)] {
        // New objects are made on each call, so no used flag can leak from one story to another
        // through the source; it has to travel through persistent data or a record.
        return Objects(MakeNode().Start().Children({1, 2}),
                       MakeLine("switch").Player().Once().Effects({std::make_shared<LoadFileEffect>(other)}),
                       MakeLine("stay").Player().Children({0}));
      });
  }
  // Chooses the line with the given text among the offered ones.
  void Choose(Story& story, const std::string& text) {
    // This move-next also completes a pending asynchronous switch, so the text is looked up in the
    // new file. The result is held in a local because the loop below walks a vector inside it.
    const auto offered = Next(story);
    // The pointer cast skips nodes, which have no text. The loop ends at the first match, so with
    // equal texts the earlier one wins.
    for (auto* obj : *offered.result)
      if (auto* line = dynamic_cast<Punchline*>(obj); line && line->GetRawText() == text) return story.Select(obj);
    // Reached only when nothing matched. The failure is not fatal, so the test goes on with the
    // story unmoved.
    ADD_FAILURE() << "\"" << text << "\" is not offered in " << story.file();
  }
  // Selects the start node and reports the texts offered after it.
  std::vector<std::string> MenuAfterStart(Story& story) {
    // Needs a story whose next offer is a start node: a new one, or one that has just switched or
    // is about to. Selecting node 0 makes its children 1 and 2 the next menu.
    story.Select(Next(story).result->at(0));
    std::vector<std::string> texts;
    const auto offered = Next(story);
    // The reference cast throws std::bad_cast if a node is offered, so a wrong menu cannot pass as
    // a shorter list of texts.
    for (auto* obj : *offered.result) texts.push_back(dynamic_cast<Punchline&>(*obj).GetRawText());
    return texts;
  }
};

// With asynchronous loading off the whole switch happens inside Select. The story keeps the
// "switch" line as its current object, but with index -1, since its old index 1 would name a
// different object in B.
TEST_F(StoryFiles, SynchronousLoadFileOffersTheNewStartObjectsAndSavesCurrentAsMinusOne) {
  auto story = Make("Episodes/A");
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  Choose(*story, "switch");
  EXPECT_EQ(story->file(), "Episodes/B") << "the new file is in place at once";
  EXPECT_TRUE(story->justLoadedNewFile());
  // Fatal on purpose, as the next check goes through this pointer.
  ASSERT_NE(story->currentObject(), nullptr);
  EXPECT_EQ(story->currentObject()->GetIdx(), -1) << "the current object belongs to the file left";
  EXPECT_EQ(story->Save().current, -1);
  const auto next = Next(*story);
  ASSERT_EQ(next.result->size(), 1u);
  EXPECT_EQ(next.result->at(0), story->fictionObjects()[0].get()) << "B's start node";
}

// In this mode Select only requests the switch. The move-next that follows first puts B in place
// and then offers from it, so the caller sees B's node 0 and never a menu of A in between.
TEST_F(StoryFiles, AsynchronousLoadFileWaitsForTheNextMoveNext) {
  auto story = Make("Episodes/A");
  // Asynchronous loading is the default of a new story, which is why other tests turn it off
  // explicitly.
  ASSERT_TRUE(story->loadFilesAsync());
  story->Select(Next(*story).result->at(0));
  Choose(*story, "switch");
  EXPECT_EQ(story->file(), "Episodes/A") << "nothing loads before the next move-next";
  const auto next = Next(*story);
  EXPECT_EQ(story->file(), "Episodes/B");
  EXPECT_EQ(Ids(next), std::vector<int32_t>{0});
  // The exact list also shows that each file was requested once: the request made by Select is not
  // repeated by the move-next.
  EXPECT_EQ(source.loads, (std::vector<std::string>{"Episodes/A", "Episodes/B"}));
}

// MoveNext is a task that writes into a result passed by reference. With no load to wait for it
// must run to its end inside StartTask, so the result is there without the app being advanced.
TEST_F(StoryFiles, MoveNextWithoutPendingLoadFinishesAtOnce) {
  auto story = Make("Episodes/A");
  MoveNextResult result;
  app.StartTask(story->MoveNext(result));
  EXPECT_TRUE(result.result.has_value());
}

TEST_F(StoryFiles, FilesLoadInTheCurrentLanguage) {
  // The index is static, so it has to be set before the story loads its first file and put back to
  // 0 for the tests that follow.
  FictionLanguage::SetIndex(2);
  auto story = Make("Episodes/A");
  FictionLanguage::SetIndex(0);
  EXPECT_EQ(source.languages, std::vector<int32_t>{2});
}

// A's "switch" is used on the way to B and must be missing when the walk returns to A. Its flag
// survives only through the persistent folder, because A's objects are built anew.
TEST_F(StoryFiles, OnlyOnceObjectsAreRememberedAcrossFileSwitches) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    // A new story for each mode starts with "switch" unused again, as the first menu check
    // confirms.
    auto story = Make("Episodes/A");
    story->SetLoadFilesAsync(async);
    EXPECT_EQ(MenuAfterStart(*story), (std::vector<std::string>{"switch", "stay"}));
    // Choose makes a second move-next after the one in MenuAfterStart. Without a selection in
    // between, the same menu is offered again.
    Choose(*story, "switch");  // A -> B
    EXPECT_EQ(MenuAfterStart(*story), (std::vector<std::string>{"switch", "stay"}));
    Choose(*story, "switch");  // B -> A
    // The asynchronous story still stands in B here; the first move-next inside the following
    // MenuAfterStart takes it to A.
    EXPECT_EQ(story->file(), async ? "Episodes/B" : "Episodes/A");
    EXPECT_EQ(MenuAfterStart(*story), std::vector<std::string>{"stay"}) << "A's switch line was used";
    // The slash of the story path becomes a dash in the file name, so "Episodes/A" is kept as
    // "Episodes-A.bytes". Both files exist because each was left once.
    EXPECT_TRUE(std::filesystem::exists(story->persistentData().path() / "Episodes-A.bytes"));
    EXPECT_TRUE(std::filesystem::exists(story->persistentData().path() / "Episodes-B.bytes"));
  }
}

// A move-next made again without a selection in between (the selection was vetoed) after a switch:
// the object that switched belongs to the file left, so its children name nothing in the new one.
TEST_F(StoryFiles, MoveNextAgainAfterASwitchStillOffersTheNewStartObjects) {
  // Index 2 is the trap: it is the only child of "leave" in A, and "not a start" in B. Reading the
  // old children in the new file would offer {2} where {0} is expected.
  source.Add("Saga/A", 1, [] {
    return Objects(MakeNode().Start().Children({1}),
                   MakeLine("leave").Player().Children({2}).Effects({std::make_shared<LoadFileEffect>("Saga/B")}),
                   MakeLine("stay in A").Player());
  });
  source.Add("Saga/B", 1, [] {
    return Objects(MakeNode().Start().Children({1}), MakeLine("first of B").Player(), MakeLine("not a start").Player());
  });
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    auto story = Make("Saga/A");
    story->SetLoadFilesAsync(async);
    story->Select(Next(*story).result->at(0));
    // Only "leave" is a child of A's start node, so it is the first and sole offer.
    story->Select(Next(*story).result->at(0));  // "leave": A -> B
    EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{0});
    ASSERT_EQ(story->file(), "Saga/B");
    // The second move-next no longer has a fresh load to go by, yet must still fall back to the
    // start objects.
    EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{0}) << "B's start node, not A's children read in B";
  }
}

// The record has to carry the flags of the file already left as well as those of the loaded one,
// because the restored story has a new folder with nothing in it from the first.
TEST_F(StoryFiles, SaveAndRestoreKeepTheStateAndTheUsedObjectsOfEveryFile) {
  auto story = Make("Episodes/A");
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  Choose(*story, "switch");  // A -> B; A's switch is used
  // Selecting B's start node gives the story a current object in the loaded file, so the record
  // holds index 0 instead of the -1 seen right after a switch.
  story->Select(Next(*story).result->at(0));
  story->AddTags({H("Met")}, PlayersMask(0b1));
  story->AddCounter(H("gold"), 4, false, u'c', 0, 10);
  story->SetMaxPunchlines(3);
  const StoryRecord record = story->Save();
  EXPECT_EQ(record.file, "Episodes/B");
  EXPECT_EQ(record.current, 0);
  // A's entry comes from the folder, written when A was left. B has not been left yet, so its
  // entry comes from the objects in memory.
  EXPECT_EQ(record.pDataKeys, (std::vector<std::string>{"Episodes-A.bytes", "Episodes-B.bytes"}));

  Story restored(record, source);
  EXPECT_NE(restored.guid(), story->guid()) << "a restored story has a folder of its own";
  EXPECT_EQ(restored.file(), "Episodes/B");
  // The saved index is resolved against the objects the restored story built itself, not those of
  // the saved one.
  EXPECT_EQ(restored.currentObject(), restored.fictionObjects()[0].get());
  EXPECT_EQ(restored.tags(), story->tags());
  EXPECT_EQ(restored.counters(), story->counters());
  EXPECT_EQ(restored.maxPunchlines(), 3u);
  EXPECT_FALSE(restored.loadFilesAsync());
  // The mode came back as synchronous; switching it on takes the return to A through the pending
  // load as well.
  restored.SetLoadFilesAsync(true);
  Choose(restored, "switch");  // B -> A after the restore
  EXPECT_EQ(MenuAfterStart(restored), std::vector<std::string>{"stay"}) << "A's switch was used before the save";
}

// The record is edited after saving so that values differ from what a new story would have, for
// example two players where the source says one. A key that restoring forgot would then show up as
// the default.
TEST_F(StoryFiles, RestoreBringsBackEveryKey) {
  auto story = Make("Episodes/A", 5, true);
  story->Select(Next(*story).result->at(0));
  StoryRecord record = story->Save();
  record.playersNumber = 2;
  record.playerID = 1;
  record.switchPlayerNextTurn = false;
  record.justLoadedFile = true;
  record.loadFilesAsync = false;
  const Story restored(record, source);
  EXPECT_TRUE(restored.randomize());
  EXPECT_EQ(restored.players(), 2) << "replaces the value of the info file";
  EXPECT_EQ(restored.currentPlayer(), 1);
  EXPECT_FALSE(restored.switchPlayerNextTurn());
  EXPECT_TRUE(restored.justLoadedNewFile());
  EXPECT_FALSE(restored.loadFilesAsync());
  EXPECT_EQ(restored.maxPunchlines(), 5u);
}

// An effect with delay 1 waits in the queue for one more selection. Restoring must give the new
// story an effect of its own, since binding a shared one would redirect the effect of the story
// that was saved.
TEST_F(StoryFiles, RestoredQueueIsBoundWithoutOwner) {
  std::vector<std::string> played;
  // The builder and its effects refer to the local list, so they may be used only while this test
  // runs.
  source.Add("Q", 1, [&] {
    return Objects(
        MakeLine("a").Start().Player().Children({1}).Effects({std::make_shared<RecordingEffect>(&played, "late", 1)}),
        MakeLine("b").Player());
  });
  auto story = Make("Q");
  story->Select(Next(*story).result->at(0));
  const StoryRecord record = story->Save();
  ASSERT_EQ(record.queue.size(), 1u);
  Story restored(record, source);
  ASSERT_EQ(restored.queue().infos().size(), 1u);
  EXPECT_EQ(restored.queue().infos()[0].effect->story, &restored);
  // The record does not say which object queued the effect, so there is no owner to bind.
  EXPECT_EQ(restored.queue().infos()[0].effect->fictionObj, nullptr);
  EXPECT_EQ(story->queue().infos()[0].effect->story, story.get()) << "the saved story keeps its own effects";
  EXPECT_NE(story->queue().infos()[0].effect->fictionObj, nullptr);
  // "a" is current again, so "b" is offered; selecting it takes the wait from 1 to 0. The first
  // story makes no further selection, so the single entry comes from the restored one.
  restored.Select(Next(restored).result->at(0));
  EXPECT_EQ(played, std::vector<std::string>{"late"});
}

TEST_F(StoryFiles, CurrentIndexOutsideTheFileLeavesNoCurrentObject) {
  auto story = Make("Episodes/A");
  // A has three objects with indices 0 to 2, so 3 is the first one past the end. The value -1 is
  // what Save writes after a switch: the live story still had an object then, the restored one has
  // none.
  for (int32_t current : {-1, 3, 1000, -7}) {
    StoryRecord record = story->Save();
    record.current = current;
    const Story restored(record, source);
    EXPECT_EQ(restored.currentObject(), nullptr) << current;
  }
}

// Saved flags are matched to objects by index. Two entries for three objects set 0 and 1 and leave
// 2 as built; ten entries set all three and the other seven have no object.
TEST_F(StoryFiles, ShorterPersistentDataLeavesTheRestUnused) {
  auto story = Make("Episodes/A");
  StoryRecord record = story->Save();
  record.pDataKeys = {"Episodes-A.bytes"};
  record.pDataValues = {{PersistentData{true}, PersistentData{true}}};  // three objects in A
  const Story restored(record, source);
  EXPECT_TRUE(restored.fictionObjects()[0]->used());
  EXPECT_TRUE(restored.fictionObjects()[1]->used());
  EXPECT_FALSE(restored.fictionObjects()[2]->used());

  record.pDataValues = {std::vector<PersistentData>(10, PersistentData{true})};
  const Story longer(record, source);
  EXPECT_TRUE(longer.fictionObjects()[2]->used()) << "entries to spare are ignored";
}

TEST_F(StoryFiles, SavedNamesThatAreNotPlainFileNamesAreSkipped) {
  auto story = Make("Episodes/A");
  StoryRecord record = story->Save();
  const auto outside = persistentRoot.root() / "escaped.bytes";
  // Keys become file names in the story's folder, so one that leads elsewhere or is empty must not
  // be written. The valid key comes last to show that the loop goes on after a skip and that
  // values stay paired by position.
  record.pDataKeys = {"../escaped.bytes", "", "Episodes-A.bytes"};
  record.pDataValues = {{PersistentData{true}}, {PersistentData{true}}, {PersistentData{true}}};
  // Capturing has to start before the constructor runs, since the warning is logged while
  // restoring.
  Platform::LogCapture log;
  const Story restored(record, source);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(log.Contains("Skipped the saved persistent data \"../escaped.bytes\"", Platform::LogLevel::Warning));
  EXPECT_TRUE(restored.fictionObjects()[0]->used());
}

// Keys and values are parallel lists, and here there are two keys and no values. Restoring must
// not read past the shorter list, and A's flags stay unset.
TEST_F(StoryFiles, KeysWithoutValuesAreIgnored) {
  auto story = Make("Episodes/A");
  StoryRecord record = story->Save();
  record.pDataKeys = {"Episodes-A.bytes", "Episodes-B.bytes"};
  record.pDataValues = {};
  const Story restored(record, source);
  EXPECT_FALSE(restored.fictionObjects()[0]->used());
}

// The dash form of a path cannot be turned back: "Season-1/Ep1" gives a name in which both dashes
// look alike. The record therefore stores the path itself, and restoring uses that.
TEST_F(StoryFiles, PathWithDashRestoresAsItself) {
  source.Add("Season-1/Ep1", 1, [] { return Objects(MakeLine("a").Start()); });
  auto story = Make("Season-1/Ep1");
  const StoryRecord record = story->Save();
  EXPECT_EQ(record.file, "Season-1/Ep1");
  const Story restored(record, source);
  EXPECT_EQ(restored.file(), "Season-1/Ep1");
}

TEST_F(StoryFiles, MissingStartFileThrows) { EXPECT_THROW(Make("Nowhere"), std::runtime_error); }

TEST_F(StoryFiles, MissingFileInASynchronousSwitchThrowsAndKeepsTheStory) {
  // "go" has no children, so once it is selected a working story has nothing left to offer.
  source.Add("S", 1, [] {
    return Objects(MakeLine("go").Start().Player().Effects({std::make_shared<LoadFileEffect>("Nowhere")}));
  });
  auto story = Make("S");
  story->SetLoadFilesAsync(false);
  auto* go = Next(*story).result->at(0);
  // With asynchronous loading off the file is read inside Select, so the error reaches the caller
  // there. The objects of S must still be in place afterwards.
  EXPECT_THROW(story->Select(go), std::runtime_error);
  EXPECT_EQ(story->file(), "S");
  EXPECT_EQ(story->fictionObjects().size(), 1u);
  EXPECT_TRUE(Next(*story).result->empty()) << "no retry of the failed switch";
}

// Here the load is finished inside move-next, where an error would end the game's turn. It is
// logged instead, and the children of "go" are offered as if there had been no switch.
TEST_F(StoryFiles, MissingFileInAnAsynchronousSwitchIsLoggedAndTheGameGoesOn) {
  source.Add("S", 1, [] {
    return Objects(MakeLine("go").Start().Player().Children({1}).Effects({std::make_shared<LoadFileEffect>("Nowhere")}),
                   MakeLine("after"));
  });
  auto story = Make("S");
  story->Select(Next(*story).result->at(0));
  // Placed after Select and before move-next, because that is where the failure is reported.
  Platform::LogCapture log;
  const auto next = Next(*story);
  EXPECT_TRUE(
      log.Contains("The story file Nowhere could not be loaded: File is missing : Nowhere", Platform::LogLevel::Error))
      << (log.Entries().empty() ? std::string("nothing logged") : log.Entries().back().text);
  EXPECT_EQ(story->file(), "S");
  EXPECT_EQ(Ids(next), std::vector<int32_t>{1});
}

// Save reads the files it finds in the folder, even one such as "Other.bytes" that matches no
// story file used here. The error must name it, or the player's damaged file could not be found.
TEST_F(StoryFiles, DamagedPersistentDataFileIsReportedByName) {
  auto story = Make("Episodes/A");
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  Choose(*story, "switch");  // creates the folder
  // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
  // before Save looks.
  std::ofstream(story->persistentData().path() / "Other.bytes", std::ios::binary) << "not a container";
  try {
    story->Save();
    FAIL() << "a damaged file must not be read as data";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Other.bytes"), std::string::npos) << error.what();
  }
}

TEST_F(StoryFiles, SavingWritesNoFile) {
  auto story = Make("Episodes/A");
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  Choose(*story, "stay");
  const StoryRecord record = story->Save();
  EXPECT_EQ(record.pDataKeys, std::vector<std::string>{"Episodes-A.bytes"});
  // The start node and "stay" were both selected, yet all three flags are false: selecting an
  // object that is not only-once does not mark it as used.
  EXPECT_EQ(record.pDataValues, (std::vector<std::vector<PersistentData>>{{{false}, {false}, {false}}}));
  EXPECT_FALSE(std::filesystem::exists(story->persistentData().path() / "Episodes-A.bytes"));
}

// The delay of 2 outlasts file X. Selecting "go" queues the effect and loads Y at once, y0 takes
// the wait from 2 to 1, and y1 from 1 to 0, which plays it. The owner must be cleared at the
// switch, as the pointer would otherwise outlive X's objects.
TEST_F(StoryFiles, DelayedEffectOfALeftFilePlaysWithoutOwner) {
  std::vector<std::string> played;
  source.Add("X", 1, [&] {
    return Objects(MakeLine("go").Start().Player().Effects(
        {std::make_shared<RecordingEffect>(&played, "late", 2), std::make_shared<LoadFileEffect>("Y")}));
  });
  source.Add("Y", 1, [] { return Objects(MakeLine("y0").Start().Player().Children({1}), MakeLine("y1").Player()); });
  auto story = Make("X");
  story->SetLoadFilesAsync(false);
  story->Select(Next(*story).result->at(0));
  story->Select(Next(*story).result->at(0));
  ASSERT_EQ(story->queue().infos().size(), 1u);
  EXPECT_EQ(story->queue().infos()[0].effect->fictionObj, nullptr) << "its object is gone with file X";
  story->Select(Next(*story).result->at(0));
  EXPECT_EQ(played, std::vector<std::string>{"late"});
}

}  // namespace
}  // namespace QuillmarkTest
