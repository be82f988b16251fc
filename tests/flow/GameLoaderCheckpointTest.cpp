// Checkpoints: made by the story's create-checkpoint effect from the save of that turn, and put
// back in place of the save so that the game resumes from them.
#include "flow/GameLoaderFixture.h"

#include "flow/loader/LoadLastCheckpointAction.h"

namespace QuillmarkTest {
namespace {

using Offer = TestPlayer::Offer;

class GameLoaderCheckpointTest : public GameLoaderFixture {
 protected:
  GameLoaderCheckpointTest() { harbourCheckpoint = "Harbour"; }
  std::filesystem::path CheckpointPath() const { return folder / "offline_Harbour.checkpoint"; }
};

TEST_F(GameLoaderCheckpointTest, TheEffectCopiesTheSaveOfItsTurn) {
  Open();
  Tap(1);
  EXPECT_FALSE(std::filesystem::exists(CheckpointPath()));
  Tap(4);

  ASSERT_TRUE(std::filesystem::exists(CheckpointPath()));
  EXPECT_EQ(ReadBytes(CheckpointPath()), ReadBytes(SavePath()));
  EXPECT_EQ(loader->lastCheckpoint(), "Harbour");
}

TEST_F(GameLoaderCheckpointTest, TheLastCheckpointIsLoadedBackAndTheGameResumesFromIt) {
  Open();
  Tap(1);
  Tap(4);
  Tap(2);
  Tap(5);
  // Four taps make four turns, so the save has moved two turns past the checkpoint and the two
  // files differ before Execute().
  ASSERT_EQ(Turns(*SavedTable()), 4);
  auto& action = Platform::GameObject::Create("Retry").AddComponent<LoadLastCheckpointAction>();
  int loaded = 0;
  action.onLoaded.Add([&] { ++loaded; });

  action.Execute();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(ReadBytes(SavePath()), ReadBytes(CheckpointPath()));

  // The scene is opened again so that the loader reads the replaced file; the 2 turns expected are
  // the count at Tap(4), when the checkpoint was copied.
  Close();
  Open();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::Restored);
  EXPECT_EQ(Turns(*LiveTable()), 2);
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false})) << "the checkpoint's selection 4 was applied again";
}

TEST_F(GameLoaderCheckpointTest, ANameThatLeavesTheDataFolderIsRefused) {
  Open();
  Tap(1);
  Platform::LogCapture log;

  loader->CreateCheckpoint("../escaped");
  EXPECT_TRUE(log.Contains("not a plain file name"));
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escaped.checkpoint"));
  // Tap(1) wrote the save, so a count of 1 also rules out a checkpoint stored in this folder under
  // some altered name.
  const auto entries = std::distance(std::filesystem::directory_iterator(folder.path()), {});
  EXPECT_EQ(entries, 1) << "only the save is in the folder";
}

}  // namespace
}  // namespace QuillmarkTest
