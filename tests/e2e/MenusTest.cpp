// The start menu in the terminal, as a player goes through it over several starts of the program:
// every run reads its answers from typed-ahead lines, each of which waits for the screen it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/Pty.h"
#include "e2e/Run.h"

namespace {

using E2e::ReadFile;
using E2e::ScratchFolder;

class MenusJourney : public ::testing::Test {
 protected:
  // `quillmark` with no command and the given typed lines; the output of the run.
  std::string Menus(const std::string& typed, std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--resources", QM_RESOURCES, "--data-dir", Data().string()});
    const auto run = E2e::RunQuillmark(options, E2e::RunOptions().Environment("COLUMNS=80").Typing(typed));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  std::filesystem::path Data() const { return folder / "data"; }
  std::string Save() const { return ReadFile(Data() / "offline.save"); }

  ScratchFolder folder;
};

TEST_F(MenusJourney, SettingsAreKeptAndGamesAreStartedContinuedAndErased) {
  // First start: settings (language French, music at 40 %, text speed fast), back, a new game as the old cop, two
  // lines.
  std::string out = Menus("2\n3 2\n1 40\n4 4\n6\n1\n1\n1\n1\nq\n");
  EXPECT_NE(out.find("  -) Continue (unavailable)"), std::string::npos) << "nothing to continue yet\n" << out;
  EXPECT_NE(out.find("Réglages"), std::string::npos) << out;
  EXPECT_NE(out.find("  1) 40%"), std::string::npos) << out;
  EXPECT_NE(out.find("Vitesse du texte\n  4) Rapide"), std::string::npos) << out;
  EXPECT_EQ(out.find("Windowed"), std::string::npos) << "the terminal has no window to size\n" << out;
  ASSERT_TRUE(std::filesystem::exists(Data() / "offline.save")) << out;
  ASSERT_TRUE(std::filesystem::exists(Data() / "settings.bytes"));

  // Next start: still French, 40 % and fast; continue resumes the game.
  out = Menus("3\n6\n2\n1\n1\nq\n");
  EXPECT_NE(out.find("  1) Nouvelle partie"), std::string::npos) << out;
  EXPECT_NE(out.find("  1) 40%"), std::string::npos) << out;
  EXPECT_NE(out.find("Vitesse du texte\n  4) Rapide"), std::string::npos) << out;
  EXPECT_NE(ReadFile(Data() / "settings.bytes").find("Text Speed"), std::string::npos);
  // The demo's cast names the old cop's character Benoît in French.
  EXPECT_NE(out.find("Beno\u00eet"), std::string::npos) << "the continue panel names the player's character\n" << out;
  EXPECT_NE(out.find("avec Bot"), std::string::npos) << out;
  EXPECT_NE(out.find("Vos parties\nVous n'\u00eates pas connect\u00e9."), std::string::npos)
      << "the online games of a player not signed in are not an empty heading\n"
      << out;
  EXPECT_NE(out.find("— reprise —"), std::string::npos) << "the game is resumed\n" << out;

  // A new game while one is saved asks first; declined, the save is untouched.
  const std::string saved = Save();
  out = Menus("1\n1\nn\n3\n6\n");
  EXPECT_NE(out.find("Cela efface votre partie en cours."), std::string::npos) << out;
  EXPECT_EQ(Save(), saved);
  EXPECT_EQ(out.find("— reprise —"), std::string::npos) << "no game was opened\n" << out;

  // Confirmed, the saved game is erased and a new one starts.
  out = Menus("1\n2\no\nq\n");
  EXPECT_NE(out.find("Cela efface votre partie en cours."), std::string::npos) << out;
  EXPECT_EQ(out.find("— reprise —"), std::string::npos) << "a new game, not the old one\n" << out;
  EXPECT_NE(Save(), saved);
}

// Continue from the menus marks where the saved game goes on, as `quillmark play` does: once, after
// the conversation so far and before the lines offered, whichever way the game is opened.
TEST_F(MenusJourney, ContinuingMarksWhereTheGameGoesOnOnce) {
  Menus("1\n1\n1\nq\n");
  ASSERT_TRUE(std::filesystem::exists(Data() / "offline.save"));
  const std::vector<std::string> common = {"--lang",     "English",    "--resources",
                                           QM_RESOURCES, "--data-dir", Data().string()};
  struct Case {
    const char* way;
    std::vector<std::string> command;
    std::vector<std::string> typed;
  };
  const Case cases[] = {
      {"the menus' Continue", {QM_QUILLMARK}, {"2", "1"}},
      {"quillmark play", {QM_QUILLMARK, "play"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    std::vector<std::string> argv = c.command;
    argv.insert(argv.end(), common.begin(), common.end());
    E2e::PtyRun run(argv);
    size_t at = 0;
    for (const std::string& answer : c.typed) {
      ASSERT_NE(at = run.WaitFor("(q quits) >", at), std::string::npos) << run.output();
      at += 1;
      run.Type(answer);
    }
    ASSERT_NE(run.WaitFor("1) Split up.", at), std::string::npos) << run.output();
    run.Type("q");
    EXPECT_EQ(run.Wait(), 0) << run.output();
    const std::string& out = run.output();
    const size_t marker = out.find("— resumed —");
    ASSERT_NE(marker, std::string::npos) << out;
    EXPECT_LT(out.find("You awake, kid?"), marker) << out;
    EXPECT_LT(marker, out.find("1) Split up.")) << out;
    EXPECT_EQ(out.find("— resumed —", marker + 1), std::string::npos) << "marked once\n" << out;
  }
}

// A damaged settings file is said once on the screen, naming it and the copy kept, and the menus go
// on with the defaults; the copy outlives the next save.
TEST_F(MenusJourney, ADamagedSettingsFileIsSaidOnceAndKept) {
  Menus("2\n1 40\n6\n4\n");
  const std::filesystem::path file = Data() / "settings.bytes";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::resize_file(file, 100);

  E2e::PtyRun menus({QM_QUILLMARK, "--lang", "English", "--resources", QM_RESOURCES, "--data-dir", Data().string()});
  size_t at = menus.WaitFor("is damaged");
  ASSERT_NE(at, std::string::npos) << menus.output();
  menus.Type("");
  ASSERT_NE(at = menus.WaitFor("choose 1-", at), std::string::npos) << menus.output();
  menus.Type("2");
  ASSERT_NE(at = menus.WaitFor("  1) 80%", at), std::string::npos) << "the default volume\n" << menus.output();
  menus.Type("1 30");
  ASSERT_NE(at = menus.WaitFor("  1) 30%", at), std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();

  std::string out = menus.output();
  std::erase(out, '\r');
  std::erase(out, '\n');
  EXPECT_NE(out.find(file.string()), std::string::npos) << out;
  EXPECT_EQ(out.find("is damaged", out.find("is damaged") + 1), std::string::npos) << "said once\n" << out;
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(Data()))
    if (entry.path().filename().string().starts_with("settings.bytes.damaged-")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(kept[0]), 100u);
  EXPECT_NE(ReadFile(file).find("Music Volume"), std::string::npos) << "a good file again";
}

// The settings chosen in the menus hold for every command; an option holds for its own run only.
// A game started with `quillmark play` has no names chosen for it: the continue panel names the
// characters the story's cast gives, in the menus' language, the player's first.
TEST_F(MenusJourney, TheContinuePanelNamesTheCastOfAGameStartedFromTheCommandLine) {
  struct Case {
    const char* player;
    const char* language;
    const char* shown;
  };
  const Case cases[] = {
      {"0", "English", "You play\nBenedict\nwith Bot\nMartin\n"},
      {"1", "English", "You play\nMartin\nwith Bot\nBenedict\n"},
      {"0", "French", "Vous jouez\nBeno\u00eet\navec Bot\nMartin\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("player ") + c.player + " in " + c.language);
    std::filesystem::remove_all(Data());
    const auto game = E2e::RunQuillmark({"play", "--ui", "headless", "--choose", "0", "--player", c.player,
                                         "--resources", QM_RESOURCES, "--data-dir", Data().string()});
    ASSERT_EQ(game.exitCode, 0) << game.err;
    const std::string out = Menus("2\n2\n5\n", {"--lang", c.language});
    EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    EXPECT_EQ(out.find("None"), std::string::npos) << out;
    EXPECT_EQ(out.find("Aucun"), std::string::npos) << out;
  }
}

TEST_F(MenusJourney, TheSavedSettingsHoldForPlayUnlessAnOptionSaysOtherwise) {
  Menus("2\n3 2\n6\n");
  const std::string settings = ReadFile(Data() / "settings.bytes");
  ASSERT_FALSE(settings.empty());
  const auto play = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {"play", "--pace", "tap"});
    options.insert(options.end(), {"--resources", QM_RESOURCES, "--data-dir", Data().string()});
    return E2e::RunQuillmark(options, E2e::RunOptions().Environment("COLUMNS=80").Typing("\nq\n").ErrorsInOut()).out;
  };
  std::string out = play({});
  EXPECT_NE(out.find("Vous êtes le vieux flic."), std::string::npos) << out;
  out = play({"--lang", "english"});
  EXPECT_NE(out.find("You are the old cop."), std::string::npos) << "names match whatever their case\n" << out;
  EXPECT_EQ(ReadFile(Data() / "settings.bytes"), settings) << "the option is not saved";
  out = play({});
  EXPECT_NE(out.find("Vous êtes le vieux flic."), std::string::npos) << out;
  out = play({"--lang", "Klingon"});
  EXPECT_NE(out.find("--lang \"Klingon\" is not a language of the settings (English, French)"), std::string::npos)
      << out;
}

// A server chosen on the command line is remembered for the next runs, and Settings shows it.
TEST_F(MenusJourney, TheChosenServerIsRememberedAndShownInSettings) {
  Menus("q\n", {"--server", "local"});
  EXPECT_EQ(ReadFile(Data() / "server"), "local");
  const std::string out = Menus("2\n5\n1\n6\n", {"--lang", "English"});
  EXPECT_NE(out.find("Game server\n  5) local (change)"), std::string::npos) << out;
  EXPECT_NE(out.find("option 1 > "), std::string::npos) << "one server to choose from\n" << out;
  EXPECT_EQ(ReadFile(Data() / "server"), "local");
}

TEST_F(MenusJourney, TheAchievementsPanelShowsWhatAGameUnlocked) {
  const auto game = E2e::RunQuillmark({"play", "--ui", "headless", "--autoplay", "--seed", "7", "--resources",
                                       QM_RESOURCES, "--data-dir", Data().string()});
  ASSERT_EQ(game.exitCode, 0) << game.err;
  const std::string out = Menus("4\n1\n5\n", {"--lang", "English"});
  EXPECT_NE(out.find("★ The end of the night — Unlocked"), std::string::npos) << out;
  EXPECT_NE(out.find("· First words — Locked"), std::string::npos) << out;
}

TEST(MenusCommandLine, TheMenusTakeOnlyTheirOwnOptions) {
  for (const char* option : {"--seed", "--story", "--player"}) {
    const auto run = E2e::RunQuillmark({option, "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(std::string(option) + " is an option of play"), std::string::npos) << run.err;
  }
  const auto headless = E2e::RunQuillmark({"--ui", "headless"});
  EXPECT_EQ(headless.exitCode, 2);
  EXPECT_NE(headless.err.find("the menus need a player"), std::string::npos) << headless.err;
}

}  // namespace
