// Choosing the story of a new game in the start menu, with a story an author compiled into the
// resource root, played through the terminal menus on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/Fixture.h"
#include "e2e/Pty.h"
#include "e2e/Run.h"

namespace {

using E2e::FixtureRoot;
using E2e::ScratchFolder;

constexpr const char* s_authorsStory = R"(file: Fixture/Harbour
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [only]
  - id: only
    input: true
    players: [0]
    skin: Cop
    text: "The boats are all in."
    effects: [{effect: LaunchEnding}]
)";

TEST(StoryChoice, TheNewGameMenuOffersTheInstalledStoriesAndPlaysTheOneChosen) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("harbour", s_authorsStory), "");
  // The shipped stories are installed beside it.
  for (const char* shipped : {"Demo", "Kinematics"})
    std::filesystem::create_directory_symlink(std::filesystem::path(QM_RESOURCES) / "Files" / shipped,
                                              root.path() / "Files" / shipped);
  E2e::PtyRun menus({QM_QUILLMARK, "--lang", "English", "--resources", root.path().string(), "--data-dir",
                     (folder / "data").string()});
  size_t at = menus.WaitFor("1) New game");
  ASSERT_NE(at, std::string::npos) << menus.output();
  menus.Type("1");
  // The settings' story stands first and is the one chosen; Dawn, a later file of it, is not offered.
  at = menus.WaitFor("5) Demo/Night — 2 players — English, French (change)", at);
  ASSERT_NE(at, std::string::npos) << menus.output();
  menus.Type("5");
  ASSERT_NE(at = menus.WaitFor("option 1-3 > ", at), std::string::npos) << menus.output();
  const std::string listed = menus.output().substr(0, at);
  EXPECT_NE(listed.find("1) Demo/Night"), std::string::npos) << listed;
  EXPECT_NE(listed.find("2) Fixture/Harbour — 2 players — English"), std::string::npos) << listed;
  EXPECT_NE(listed.find("3) Kinematics/Rooftop"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Demo/Dawn"), std::string::npos) << listed;
  menus.Type("2");
  ASSERT_NE(at = menus.WaitFor("5) Fixture/Harbour", at), std::string::npos) << menus.output();
  menus.Type("1");
  ASSERT_NE(at = menus.WaitFor("1) The boats are all in.", at), std::string::npos) << menus.output();
  menus.Type("1");
  ASSERT_NE(menus.WaitFor("— The End —", at), std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
}

}  // namespace
