/*
 * Checks that a game can be written to a hashtable and restored by a second game system. Save puts
 * its record under one key beside whatever the table already holds, and Load rebuilds the story,
 * repeats the last selection and offers the following turn. A table lacking a usable record is
 * refused with an error that names the entry.
 */
#include "GameSystemFixture.h"
#include "formats/nrbf/Collections.h"
#include "gmock/gmock.h"

namespace QuillmarkTest {
namespace {

class GameSystemSaveTest : public GameSystemFixture {
 protected:
  void SetUp() override {
    source.Add("Story/Choice", 1, [] {
      return Objects(MakeLine("Yes").Start().Player().Children({2}), MakeLine("No").Start().Player(),
                     MakeLine("Good").Player());
    });
  }
};

TEST_F(GameSystemSaveTest, AGameSavedDuringASelectionResumesWithThatSelection) {
  auto& loader = AddParticipant("Game Loader", -100);
  loader.hold = true;
  system.Start("Story/Choice", 0, 0);
  system.Select(Object(0));
  Nrbf::Hashtable table;
  table.Set("Turns", int32_t{4});
  // The held loader keeps object 0 from becoming current, so the record has to name the pending
  // selection.
  system.Save(table);
  loader.Release();
  app.Step();

  auto& resumed = Platform::GameObject::Create("Resumed").AddComponent<GameSystem>();
  resumed.SetFileSource(source);
  auto& display = AddParticipant("Display");
  // The loader is still in the scene for the resumed system to find; if it went on holding, the
  // selection repeated by Load would wait for a Release.
  loader.hold = false;
  resumed.Load(table);

  ASSERT_NE(resumed.story(), nullptr);
  EXPECT_NE(resumed.story(), system.story());
  EXPECT_EQ(resumed.IndexOf(resumed.story()->currentObject()), 0);
  ASSERT_EQ(display.offers.size(), 1u);
  EXPECT_EQ(display.offers[0].objects.size(), 1u);
  EXPECT_EQ(resumed.IndexOf(display.offers[0].objects[0]), 2);
  EXPECT_EQ(table.size(), 2u);
}

TEST_F(GameSystemSaveTest, SavingAgainReplacesTheEntry) {
  Nrbf::Hashtable table;
  // Save needs a started game and throws before that.
  EXPECT_THROW(system.Save(table), std::logic_error);
  system.Start("Story/Choice", 0, 0);

  system.Save(table);
  system.Save(table);

  EXPECT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.Contains("GameData"));
}

TEST_F(GameSystemSaveTest, ATableWithoutAReadableGameDataIsRefusedWithAClearError) {
  Nrbf::Hashtable table;
  EXPECT_THROW(
      {
        try {
          system.Load(table);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "The saved game has no \"GameData\" entry: it cannot be restored");
          // Rethrown so that EXPECT_THROW can check the type once the text has been compared.
          throw;
        }
      },
      std::runtime_error);

  table.Set("GameData", int32_t{3});
  try {
    system.Load(table);
    FAIL() << "restored a game from a number";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("The \"GameData\" entry of the saved game cannot be restored: "));
  }
  EXPECT_EQ(system.story(), nullptr);
}

}  // namespace
}  // namespace QuillmarkTest
