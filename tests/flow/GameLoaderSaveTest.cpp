// Saving turns: a save that fails vetoes the selection, the partner's moves that came first are
// replayed, and a save table that cannot be resumed is refused without touching the file.
#include <thread>

#include "flow/GameLoaderFixture.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"

namespace QuillmarkTest {
namespace {

using Resume = GameLoader::Resume;
using Offer = TestPlayer::Offer;

// The offline manager, whose saves can be made to fail; a failure is reported from another
// thread, as an online upload's would be.
class FlakyDataManager final : public IDataManager {
 public:
  explicit FlakyDataManager(const std::filesystem::path& folder) : m_offline(folder) {}

  // While this holds a saved outcome, as it does by default and after `= {}`, Save goes through to
  // the offline manager. Any other value is handed to the callback and nothing is written.
  SaveOutcome failWith;
  // Passed to the callback beside a failed outcome and null unless a test sets it. A save that
  // succeeds ignores it.
  std::shared_ptr<GameDataTable> additionalData;
  // Counts calls to Save, refused ones included, so one refused save followed by nothing else
  // leaves it at 1.
  int saves = 0;

  void GetData(const TableCallback& callback) override { m_offline.GetData(callback); }
  void Load(TableCallback callback) override { m_offline.Load(std::move(callback)); }
  void Save(int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) override {
    ++saves;
    if (failWith.saved()) return m_offline.Save(punchlineId, std::move(data), std::move(callback));
    // The callback runs on the worker, but the join ends that thread before Save returns. This
    // keeps the parameters and members captured by reference alive for the whole call, and lets a
    // test rely on the report having been made once Save is back.
    std::thread([&] { callback(failWith, additionalData); }).join();
  }
  void CreateCheckpoint(const std::string& name) override { m_offline.CreateCheckpoint(name); }
  void LoadCheckpoint(const std::string& name) override { m_offline.LoadCheckpoint(name); }
  void DeleteSave() override { m_offline.DeleteSave(); }
  void PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) override {
    m_offline.PopulateInputData(std::move(input), std::move(callback));
  }

 private:
  OfflineDataManager m_offline;
};

class GameLoaderSaveTest : public GameLoaderFixture {
 protected:
  // Hands a FlakyDataManager to the loader and keeps a way to steer it. The reference is taken
  // before the move because only the pointer changes owner and the object stays where it is.
  FlakyDataManager& OpenFlaky() {
    auto manager = std::make_unique<FlakyDataManager>(folder.path());
    FlakyDataManager& flaky = *manager;
    Open(std::move(manager));
    return flaky;
  }
};

// Refuses the second turn of a game, checks that file, turn count and offer are as they were after
// the first, then lets the same turn succeed with the other choice.
TEST_F(GameLoaderSaveTest, AFailedSaveVetoesTheSelectionAndTheSameOfferComesBack) {
  FlakyDataManager& manager = OpenFlaky();
  Tap(1);
  // The file as the first, successful turn left it. A refused save must not change a byte of it.
  const auto before = ReadBytes(SavePath());
  manager.failWith = "disk full";
  Platform::LogCapture log;

  Tap(4);
  EXPECT_EQ(player->cancelled, std::vector<int32_t>{4});
  EXPECT_EQ(LastOffer(), (Offer{{4, 5}, false})) << "the story did not advance";
  EXPECT_TRUE(log.Contains("disk full"));
  EXPECT_EQ(ReadBytes(SavePath()), before);
  EXPECT_EQ(Turns(*LiveTable()), 1) << "the refused turn is not counted";

  // With saving restored the other line of the same offer is taken. The saved count goes from 1 to
  // 2 and not to 3, and the last index is 5, so the refused choice of 4 left no trace.
  manager.failWith = {};
  Tap(5);
  EXPECT_EQ(Turns(*SavedTable()), 2);
  EXPECT_EQ(LastIndex(*SavedTable()), 5);
}

// Looks at the moment between the worker's report and its handling. The loader keeps waiting and
// has no verdict until the main thread has run the one posted action.
TEST_F(GameLoaderSaveTest, AnOutcomeFromAnotherThreadIsTakenOnTheMainThreadBeforeTheWaitEnds) {
  FlakyDataManager& manager = OpenFlaky();
  manager.failWith = "upload refused";
  Platform::LogCapture log;

  // The line is selected directly, so that the test decides with app.Step when the main thread
  // takes its turn.
  system->Select(system->story()->fictionObjects().at(1).get());
  EXPECT_TRUE(loader->async().keepWaiting()) << "the worker's report waits for the main thread";
  EXPECT_FALSE(loader->cancel());
  // The worker was joined inside Save, so its report has already been posted here. It is the
  // posted action that is outstanding, not the thread.
  EXPECT_EQ(Platform::MainThread::PendingCount(), 1u);

  app.Step();
  EXPECT_TRUE(loader->cancel());
  EXPECT_EQ(loader->error(), "upload refused");
  EXPECT_FALSE(loader->async().keepWaiting());
  Settle();
  EXPECT_EQ(player->cancelled, std::vector<int32_t>{1});
}

// The refused save carries the indices 2 and 5. Each comes back as an offer of that single line
// with the flag set, and then the local player gets a normal offer again.
TEST_F(GameLoaderSaveTest, ThePartnersMovesThatCameFirstAreReplayedBeforeTheLocalPlayerChoosesAgain) {
  FlakyDataManager& manager = OpenFlaky();
  manager.failWith = SaveOutcome::PartnerMovedFirst();
  manager.additionalData = std::make_shared<GameDataTable>();
  manager.additionalData->Set("punchlines",
                              Nrbf::ArrayObject::Single(Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32), {2, 5}));
  Platform::LogCapture log;

  Tap(1);
  // The failure is lifted before the replay, so a save made for a replayed move would succeed
  // quietly. Only the call count checked below would show it.
  manager.failWith = {};
  Settle();

  EXPECT_EQ(player->cancelled, std::vector<int32_t>{1});
  // At least one offer came before the replay and three follow it. The assertion also keeps `end()
  // - 3` below within the vector.
  ASSERT_GE(player->offers.size(), 4u);
  const std::vector<Offer> tail(player->offers.end() - 3, player->offers.end());
  EXPECT_EQ(tail, (std::vector<Offer>{{{2}, true}, {{5}, true}, {{1, 2}, false}}));
  EXPECT_FALSE(system->loading());
  EXPECT_EQ(manager.saves, 1) << "replayed moves are not saved";
}

// Here "punchlines" holds a string where an array of Int32 belongs. The entry is named in the log,
// and the player is back at the first offer as after an ordinary refusal.
TEST_F(GameLoaderSaveTest, PartnersMovesThatAreNotIndicesAreLoggedAndNothingIsQueued) {
  FlakyDataManager& manager = OpenFlaky();
  manager.failWith = SaveOutcome::PartnerMovedFirst();
  manager.additionalData = std::make_shared<GameDataTable>();
  manager.additionalData->Set("punchlines", Nrbf::Value::String("2-5"));
  Platform::LogCapture log;

  Tap(1);
  EXPECT_TRUE(log.Contains("punchlines"));
  EXPECT_EQ(system->queue(), 0u);
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false}));
}

// The partner's moves are told by the outcome's code: a refusal that merely reads like it (a server's
// message) vetoes the selection and replays nothing, even with moves beside it.
TEST_F(GameLoaderSaveTest, ARefusalWordedLikeThePartnersMoveReplaysNothing) {
  FlakyDataManager& manager = OpenFlaky();
  manager.failWith = "Already been updated";
  // The moves are the same well-formed {2, 5} that the replay test uses, so the outcome alone
  // decides that nothing is replayed.
  manager.additionalData = std::make_shared<GameDataTable>();
  manager.additionalData->Set("punchlines",
                              Nrbf::ArrayObject::Single(Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32), {2, 5}));

  Tap(1);
  EXPECT_EQ(loader->error(), "Already been updated");
  EXPECT_EQ(system->queue(), 0u);
  EXPECT_EQ(player->cancelled, std::vector<int32_t>{1});
}

// A save as the game writes it after two turns, altered by each case.
struct CorruptCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ between cases.
  const char* name;
  // Changes the table in memory after it has been read back from a real save. The test writes the
  // result to disk.
  std::function<void(GameDataTable&)> alter;
  // A piece of text that must turn up both in the loader's error and in the log.
  const char* mentions;
};

class GameLoaderCorruptSaveTest : public GameLoaderFixture, public ::testing::WithParamInterface<CorruptCase> {};

// Plays two turns, closes the game, spoils one part of its table and opens it again. The file
// still reads as a table, so the refusal comes from its contents.
TEST_P(GameLoaderCorruptSaveTest, IsRefusedWithAClearErrorAndTheFileIsUntouched) {
  Open();
  Tap(1);
  Tap(4);
  Close();
  auto table = SavedTable();
  GetParam().alter(*table);
  SaveFile::Write(SavePath(), *table);
  // Taken after the altered table is written, so the comparison at the end is with the spoiled
  // file and not with the game's own save.
  const auto before = ReadBytes(SavePath());
  Platform::LogCapture log;

  Open();
  Settle(30);

  EXPECT_EQ(loader->resume(), Resume::Failed);
  EXPECT_NE(loader->loadError().find(SavePath().string()), std::string::npos) << loader->loadError();
  EXPECT_NE(loader->loadError().find(GetParam().mentions), std::string::npos) << loader->loadError();
  EXPECT_TRUE(log.Contains(GetParam().mentions));
  EXPECT_EQ(system->story(), nullptr) << "no game was started";
  EXPECT_EQ(ReadBytes(SavePath()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GameLoaderCorruptSaveTest,
    ::testing::Values(
        CorruptCase{"NoTurns", [](GameDataTable& table) { table.Remove("Turns"); }, "no \"Turns\""},
        CorruptCase{"NoRandomState", [](GameDataTable& table) { table.Remove("RandomState"); }, "no \"RandomState\""},
        CorruptCase{"TurnsNotANumber", [](GameDataTable& table) { table.Set("Turns", Nrbf::Value::String("2")); },
                    "\"Turns\" holds String"},
        CorruptCase{"RandomStateNotAState", [](GameDataTable& table) { table.Set("RandomState", int32_t{5}); },
                    "\"RandomState\" cannot be read"},
        CorruptCase{"YoungGameDataNotARecord",
                    [](GameDataTable& table) {
                      // With "Turns" at 1 a bad "GameData" is expected to be reported as
                      // unreadable. The last case keeps the saved count of 2 and expects "cannot
                      // be restored" instead.
                      table.Set("Turns", int32_t{1});
                      table.Set("GameData", Nrbf::Value::String("story"));
                    },
                    "\"GameData\" cannot be read"},
        CorruptCase{"GameDataNotARecord", [](GameDataTable& table) { table.Set("GameData", int32_t{3}); },
                    "\"GameData\" cannot be restored"}),
    [](const ::testing::TestParamInfo<CorruptCase>& param) { return std::string(param.param.name); });

// A file whose bytes are no save is moved out of the way as it is, and a new game can start
// without writing over it.
TEST_F(GameLoaderSaveTest, AFileThatIsNoSaveIsSetAsideAndANewGameCanStart) {
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  WriteBytes(SavePath(), garbage);
  Platform::LogCapture log;

  Open();
  // Damaged differs from the Failed of the cases above: there the file stays in place, here it is
  // renamed and its path freed.
  ASSERT_EQ(loader->resume(), Resume::Damaged);
  EXPECT_NE(loader->loadError().find(SavePath().string() + " cannot be read: it is damaged"), std::string::npos)
      << loader->loadError();
  const std::filesystem::path aside = loader->damagedSaveAside();
  EXPECT_TRUE(aside.filename().string().starts_with("offline.save.damaged-")) << aside;
  EXPECT_NE(loader->loadError().find(aside.filename().string()), std::string::npos) << loader->loadError();
  EXPECT_EQ(ReadBytes(aside), garbage);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_FALSE(loader->CanResumeAtCheckpoint()) << "this game made no checkpoint";

  // Nothing starts by itself after a damaged save. The new game begins with this call, and its
  // first turn creates a fresh file at the old path while the one set aside keeps its bytes.
  loader->StartAgain();
  Settle();
  EXPECT_EQ(loader->resume(), Resume::NewGame);
  Tap(1);
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(ReadBytes(aside), garbage) << "never written over";
}

}  // namespace
}  // namespace QuillmarkTest
