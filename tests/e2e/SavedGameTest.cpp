// A new game never loses the game it replaces: the save and where it was left wait aside together
// and come back together when the new game ends before its first save, and go together once it has
// one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/SavedGame.h"
#include "e2e/Run.h"
#include "platform/system/DataFolders.h"

namespace {

using Quillmark::App::SavedGame::PointBackupPath;
using Quillmark::App::SavedGame::Settle;
using Quillmark::App::SavedGame::StartOver;

class SavedGameAside : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Data());
    Platform::DataFolders::SetPersistentPath(Data());
  }
  void TearDown() override { Platform::DataFolders::SetPersistentPath({}); }

  std::filesystem::path Data() const { return folder / "data"; }
  void Write(const char* name, const std::string& text) const { std::ofstream(Data() / name) << text; }
  std::string Read(const char* name) const {
    const auto file = Data() / name;
    return std::filesystem::exists(file) ? E2e::ReadFile(file) : "(none)";
  }

  E2e::ScratchFolder folder;
};

TEST_F(SavedGameAside, TheSaveAndItsPointWaitAsideAndComeBackTogether) {
  struct Case {
    const char* name;
    bool pointKept;     // the old game had a point
    bool newGameSaved;  // the new game wrote its first save before the run ended
    const char* save;   // offline.save afterwards
    const char* point;  // offline.resume afterwards
  };
  const Case cases[] = {
      {"quit before the first save", true, false, "old game", "old point"},
      {"quit before the first save, no point", false, false, "old game", "(none)"},
      {"the new game saved", true, true, "new game", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Data());
    std::filesystem::create_directories(Data());
    Write("offline.save", "old game");
    if (c.pointKept) Write("offline.resume", "old point");
    StartOver();
    EXPECT_EQ(Read("offline.save"), "(none)") << "the next game starts anew";
    EXPECT_EQ(Read("offline.resume"), "(none)") << "no point stands for a save that is not there";
    EXPECT_EQ(std::filesystem::exists(PointBackupPath()), c.pointKept);
    if (c.newGameSaved) Write("offline.save", "new game");
    Settle();
    EXPECT_EQ(Read("offline.save"), std::string(c.save));
    EXPECT_EQ(Read("offline.resume"), std::string(c.point));
    EXPECT_EQ(Read("offline.save.bak"), "(none)");
    EXPECT_FALSE(std::filesystem::exists(PointBackupPath()));
  }
}

}  // namespace
