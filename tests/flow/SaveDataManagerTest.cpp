// The offline data manager and the shared manager operations, with the player settings they read.

#include "SaveTestSupport.h"

#include "engine/settings/PlayerSettings.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "platform/system/SaveFileError.h"

#include "platform/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace QuillmarkTest {
namespace {

class OfflineManager : public testing::Test {
 protected:
  // Load has to call back before it returns, exactly once; nothing here waits for it.
  std::shared_ptr<GameDataTable> Loaded(OfflineDataManager& manager) {
    std::shared_ptr<GameDataTable> table;
    int calls = 0;
    manager.Load([&](const std::shared_ptr<GameDataTable>& t) {
      table = t;
      ++calls;
    });
    EXPECT_EQ(calls, 1);
    return table;
  }

  /// Saves and waits for the callback; returns its error.
  std::string SaveAndWait(OfflineDataManager& manager, std::shared_ptr<GameDataTable> data) {
    int calls = 0;
    std::string error = "no callback";
    manager.Save(12, std::move(data), [&](const SaveOutcome& outcome, const std::shared_ptr<GameDataTable>& extra) {
      ++calls;
      error = outcome.error;
      EXPECT_EQ(extra, nullptr);
    });
    FinishSaveWork();
    EXPECT_EQ(calls, 1);
    return error;
  }

  Platform::Application m_app;
  ScopedFolder m_folder;
};

TEST_F(OfflineManager, NoSaveFileLoadsAnEmptyTableAndWritesNothing) {
  OfflineDataManager manager(m_folder.path());
  EXPECT_EQ(manager.gameSaveFilePath(), m_folder / "offline.save");
  const auto table = Loaded(manager);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size(), 0u);
  // Any write started by the load would have finished by now, so the missing file shows that none
  // was made.
  FinishSaveWork();
  EXPECT_FALSE(std::filesystem::exists(m_folder / "offline.save"));
}

TEST_F(OfflineManager, SavedGameIsLoadedByTheNextManager) {
  {
    OfflineDataManager manager(m_folder.path());
    std::shared_ptr<GameDataTable> handedOut;
    // The callback runs inside GetData, which is why handedOut can be used on the next line.
    manager.GetData([&](const std::shared_ptr<GameDataTable>& t) { handedOut = t; });
    handedOut->Set("Turns", 3);
    handedOut->Set("Name1", Nrbf::Value::String("Ada"));
    EXPECT_EQ(SaveAndWait(manager, handedOut), "");
    std::shared_ptr<GameDataTable> again;
    manager.GetData([&](const std::shared_ptr<GameDataTable>& t) { again = t; });
    EXPECT_EQ(again, handedOut) << "the saved table stays the manager's own";
  }
  // The first manager is gone, so these values can only have come from the file.
  OfflineDataManager next(m_folder.path());
  const auto table = Loaded(next);
  EXPECT_EQ(table->Find("Turns")->As<std::int32_t>(), 3);
  EXPECT_EQ(table->Find("Name1")->AsString(), "Ada");
  std::shared_ptr<GameDataTable> current;
  next.GetData([&](const std::shared_ptr<GameDataTable>& t) { current = t; });
  EXPECT_EQ(current, table) << "the loaded table becomes the current one";
}

TEST_F(OfflineManager, SavesLandInTheOrderTheyWereMade) {
  OfflineDataManager manager(m_folder.path());
  std::vector<std::string> errors;
  for (int turn = 1; turn <= 20; ++turn) {
    auto table = SampleTable(turn * 10);
    table->Set("Turns", turn);
    manager.Save(turn, table, [&](const SaveOutcome& outcome, const std::shared_ptr<GameDataTable>&) {
      errors.push_back(outcome.error);
    });
  }
  FinishSaveWork();
  EXPECT_EQ(errors, std::vector<std::string>(20, ""));
  EXPECT_EQ((*SaveFile::Read(m_folder / "offline.save"))->Find("Turns")->As<std::int32_t>(), 20);
}

// The save thread encodes the table after Save returns; the game goes on setting values in the same
// table meanwhile, which belong to the next save only.
TEST_F(OfflineManager, ValuesSetAfterASaveWaitForTheNextOne) {
  OfflineDataManager manager(m_folder.path());
  auto table = SampleTable();
  table->Set("Turns", 1);
  const auto expected = m_folder / "expected.save";
  SaveFile::Write(expected, *table);
  std::promise<void> release;
  SaveIo::Run([held = release.get_future().share()] { held.wait(); });
  manager.Save(1, table, nullptr);
  table->Set("Turns", 2);
  table->Set("Name1", Nrbf::Value::String("Someone else"));
  table->Remove("Name2");
  release.set_value();
  FinishSaveWork();
  EXPECT_EQ(ReadBytes(m_folder / "offline.save"), ReadBytes(expected)) << "the save as it was handed over";

  EXPECT_EQ(SaveAndWait(manager, table), "");
  const auto next = *SaveFile::Read(m_folder / "offline.save");
  EXPECT_EQ(next->Find("Turns")->As<std::int32_t>(), 2);
  EXPECT_EQ(next->Find("Name1")->AsString(), "Someone else");
  EXPECT_FALSE(next->Contains("Name2"));
}

TEST_F(OfflineManager, SaveOutlivingItsManagerIsWrittenButNotReported) {
  int calls = 0;
  {
    OfflineDataManager manager(m_folder.path());
    manager.Save(1, SampleTable(), [&](const SaveOutcome&, const std::shared_ptr<GameDataTable>&) { ++calls; });
  }
  FinishSaveWork();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(SaveFile::Read(m_folder / "offline.save"));
}

TEST_F(OfflineManager, FailedSaveIsReportedAndLogged) {
  Platform::LogCapture log;
  // A plain file stands where the manager needs its folder, so the write cannot succeed. The
  // failure arrives as the callback's error text and is not thrown.
  WriteBytes(m_folder / "blocker", {1});
  OfflineDataManager manager(m_folder / "blocker");
  const std::string error = SaveAndWait(manager, SampleTable());
  EXPECT_NE(error.find("offline.save"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains("Catch exception : " + error, Platform::LogLevel::Error));
}

TEST_F(OfflineManager, CorruptSaveIsAnErrorAndIsKept) {
  WriteBytes(m_folder / "offline.save", {0, 1, 2, 3});
  OfflineDataManager manager(m_folder.path());
  // A corrupt save is thrown out of Load and not turned into an empty table, which a later save
  // would write over the player's file.
  EXPECT_THROW(manager.Load([](const std::shared_ptr<GameDataTable>&) {}), Platform::SaveFileError);
  EXPECT_EQ(ReadBytes(m_folder / "offline.save"), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(OfflineManager, Checkpoints) {
  OfflineDataManager manager(m_folder.path());
  manager.CreateCheckpoint("early");
  EXPECT_FALSE(std::filesystem::exists(m_folder / "offline_early.checkpoint")) << "no save file, no checkpoint";

  auto first = SampleTable();
  first->Set("Turns", 1);
  ASSERT_EQ(SaveAndWait(manager, first), "");
  manager.CreateCheckpoint("one");
  // A checkpoint is a byte-for-byte copy of the save file as it is on disk.
  EXPECT_EQ(ReadBytes(m_folder / "offline_one.checkpoint"), ReadBytes(m_folder / "offline.save"));

  auto second = SampleTable();
  second->Set("Turns", 2);
  ASSERT_EQ(SaveAndWait(manager, second), "");
  const auto saved = ReadBytes(m_folder / "offline.save");
  // An unknown name leaves the current save as it was.
  manager.LoadCheckpoint("never made");
  EXPECT_EQ(ReadBytes(m_folder / "offline.save"), saved);

  manager.LoadCheckpoint("one");
  // Loading a checkpoint puts it back in place of the save file: turn 2 was on disk, and now turn
  // 1 is.
  EXPECT_EQ((*SaveFile::Read(m_folder / "offline.save"))->Find("Turns")->As<std::int32_t>(), 1);

  manager.DeleteSave();
  EXPECT_FALSE(std::filesystem::exists(m_folder / "offline.save"));
  // Deleting with no save file present must pass quietly.
  manager.DeleteSave();
}

// The checkpoint to resume from when a save no longer fits its story: the one written last, of
// this manager's naming only.
TEST_F(OfflineManager, TheLastCheckpointIsTheOneWrittenLast) {
  OfflineDataManager manager(m_folder.path());
  EXPECT_EQ(manager.LastCheckpoint(), std::nullopt);
  ASSERT_EQ(SaveAndWait(manager, SampleTable()), "");
  manager.CreateCheckpoint("Night");
  manager.CreateCheckpoint("Dawn");
  const auto now = std::filesystem::file_time_type::clock::now();
  // Both checkpoints were made within moments of each other, so their times are set apart by hand:
  // Dawn is one hour old and Night two. The room file is newer than either but has another prefix
  // and must not count.
  std::filesystem::last_write_time(m_folder / "offline_Night.checkpoint", now - std::chrono::hours(2));
  std::filesystem::last_write_time(m_folder / "offline_Dawn.checkpoint", now - std::chrono::hours(1));
  { std::ofstream(m_folder / "room_Later.checkpoint") << "another manager's"; }
  EXPECT_EQ(manager.LastCheckpoint(), "Dawn");
  // Writing Night again gives it the current time, which beats the hour-old Dawn.
  manager.CreateCheckpoint("Night");
  EXPECT_EQ(manager.LastCheckpoint(), "Night");
}

// Starting again after deleting the save begins from an empty table, not the deleted game's.
TEST_F(OfflineManager, DeletingTheSaveEmptiesTheCurrentTable) {
  OfflineDataManager manager(m_folder.path());
  ASSERT_EQ(SaveAndWait(manager, SampleTable()), "");
  // Confirms that there is something to forget; otherwise the check after the deletion would prove
  // nothing.
  ASSERT_GT(Loaded(manager)->size(), 0u);
  manager.DeleteSave();
  EXPECT_EQ(Loaded(manager)->size(), 0u);
}

// Temporary files of writes whose process died are removed when a save is read; those of running
// processes and other names stay.
TEST_F(OfflineManager, LeftoversOfKilledWritesAreRemovedWhenTheSaveIsRead) {
  // A child that exits at once and is then waited for yields a process id that no longer belongs
  // to a running process.
  const pid_t dead = ::fork();
  // _exit skips the exit handlers and static destructors the child inherited, which must run only
  // in the test process.
  if (dead == 0) _exit(0);
  ::waitpid(dead, nullptr, 0);
  // The pattern is a dot, the target file name, ".tmp", the writer's process id, a dash and a
  // number. The second name shows that checkpoint leftovers go too, although only the save is
  // read.
  const std::vector<std::string> removed = {".offline.save.tmp" + std::to_string(dead) + "-0",
                                            ".offline_Night.checkpoint.tmp" + std::to_string(dead) + "-12"};
  // Each name misses the pattern in one way: the writer is still running, the process id is
  // missing, the number after the dash is missing, the leading dot is missing, or the number is
  // not numeric.
  const std::vector<std::string> kept = {".offline.save.tmp" + std::to_string(::getpid()) + "-1", ".offline.save.tmp-1",
                                         ".offline.save.tmp12-", "offline.save.tmp" + std::to_string(dead) + "-0",
                                         ".offline.save.tmp" + std::to_string(dead) + "-x"};
  for (const auto& names : {removed, kept})
    for (const auto& name : names) std::ofstream(m_folder / name) << "half";
  OfflineDataManager manager(m_folder.path());
  // The load triggers the removal, even though there is no save file to read.
  Loaded(manager);
  for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(m_folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(m_folder / name)) << name;
}

TEST_F(OfflineManager, CheckpointNamesCannotLeaveTheFolder) {
  Platform::LogCapture log;
  OfflineDataManager manager(m_folder / "inner");
  ASSERT_EQ(SaveAndWait(manager, SampleTable()), "");
  // Bad names are logged and not thrown. The name is judged by itself: an empty one would only
  // give "offline_.checkpoint", yet it is expected to be refused as well.
  for (const char* name : {"../../escape", "a/b", "", ".."}) {
    manager.CreateCheckpoint(name);
    manager.LoadCheckpoint(name);
    EXPECT_TRUE(log.Contains("is not a plain file name", Platform::LogLevel::Error)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder / "escape.checkpoint"));
  // Counting recursively also finds stray files under names the check above does not foresee.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path())) {
    ++files;
  }
  EXPECT_EQ(files, 2u) << "the folder and its save file only";
}

TEST_F(OfflineManager, AsyncLoadHandsTheTableBackOnTheMainThread) {
  SaveFile::Write(m_folder / "offline.save", *SampleTable());
  OfflineDataManager manager(m_folder.path());
  std::shared_ptr<GameDataTable> table;
  std::string error = "none";
  manager.LoadDataFromGameSaveFileAsync([&](const std::string& e, const std::shared_ptr<GameDataTable>& t) {
    error = e;
    table = t;
  });
  // Waits for the file work only. The callback is merely posted by then and runs in the Step
  // below, so callers can touch main-thread state from it.
  SaveIo::WaitIdle();
  EXPECT_EQ(table, nullptr) << "nothing before the main thread runs what was posted";
  m_app.Step();
  EXPECT_EQ(error, "");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Find("Name1")->AsString(), "Benedict");

  WriteBytes(m_folder / "offline.save", {9});
  manager.LoadDataFromGameSaveFileAsync([&](const std::string& e, const std::shared_ptr<GameDataTable>& t) {
    error = e;
    // On failure the callback receives the error together with the table loaded before, so one bad
    // read does not cost the running game its data.
    EXPECT_EQ(t, table) << "a bad file leaves the current table";
  });
  FinishSaveWork();
  EXPECT_NE(error.find("not a save file"), std::string::npos) << error;
}

TEST_F(OfflineManager, PopulateInputData) {
  OfflineDataManager manager(m_folder.path());
  auto input = std::make_shared<InputData>();
  input->online = true;
  input->player = 4;
  int calls = 0;
  manager.PopulateInputData(input, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  // The offline manager turns the online flag off, whatever the loader had set.
  EXPECT_FALSE(input->online);
  EXPECT_EQ(input->player, 4) << "no \"Player\" setting: the loader's value stays";

  PlayerSettings::instance().Add("Player", 1);
  // With the setting present its value 1 replaces the loader's 4. The completion callback may be
  // null.
  manager.PopulateInputData(input, nullptr);
  EXPECT_EQ(input->player, 1);
}

/// A manager whose save file is named after outside input, as the online one names it after a room id.
class RoomManager final : public ADataManager {
 public:
  // The file name is passed to the base directly, because a virtual call made while the base is
  // being constructed would not reach this class, and m_room is not set yet. It must match what
  // GetGameSaveFileName returns.
  RoomManager(const std::filesystem::path& folder, const std::string& room)
      : ADataManager(folder, room + ".save"), m_room(room) {}
  void Load(TableCallback) override {}
  void Save(std::int32_t, std::shared_ptr<GameDataTable>, SaveCallback) override {}
  void PopulateInputData(std::shared_ptr<InputData>, std::function<void()>) override {}

 protected:
  std::string GetGameSaveFileName() const override { return m_room + ".save"; }
  std::string ConstructCheckpointFileName(const std::string& name) const override {
    return m_room + "_" + name + ".checkpoint";
  }

 private:
  std::string m_room;
};

TEST(RoomSaveFiles, NamesFromOutsideCannotLeaveTheFolder) {
  ScopedFolder folder;
  EXPECT_NO_THROW(RoomManager(folder.path(), "4821"));
  // The name is checked during construction, so no manager with a path outside its folder ever
  // exists.
  EXPECT_THROW(RoomManager(folder.path(), "../../etc/passwd"), std::invalid_argument);
  EXPECT_THROW(RoomManager(folder.path(), "a/b"), std::invalid_argument);
}

TEST(OfflineSeed, IsUniformOverAllButTheLargestInt) {
  // A word maps to its value minus 2147483648. The first would give 2147483647 and is skipped, so
  // the first draw takes two words and returns 4294967294 - 2147483648 = 2147483646. The word 0
  // then gives the smallest int, and 0x80000000 gives 0.
  std::vector<std::uint32_t> words{0xFFFF'FFFFu, 0xFFFF'FFFEu, 0u, 0x8000'0000u};
  std::size_t next = 0;
  auto source = [&] { return words[next++]; };
  EXPECT_EQ(OfflineDataManager::DrawSeed(source), 2147483646) << "2147483647 is drawn again";
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(OfflineDataManager::DrawSeed(source), -2147483647 - 1);
  EXPECT_EQ(OfflineDataManager::DrawSeed(source), 0);
}

TEST(PlayerSettingsTable, SetOrAddAndNullForMissing) {
  Platform::Application app;
  PlayerSettings& settings = PlayerSettings::instance();
  EXPECT_TRUE(settings.Get("Online").IsNull());
  EXPECT_FALSE(settings.Contains("Online"));
  settings.Add("Online", true);
  // Adding an existing key replaces its value and does not fail.
  settings.Add("Online", false);
  EXPECT_TRUE(settings.Contains("Online"));
  EXPECT_FALSE(settings.Get("Online").As<bool>());
  EXPECT_EQ(&PlayerSettings::instance(), &settings);
}

}  // namespace
}  // namespace QuillmarkTest
