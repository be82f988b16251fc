// A save written by the game resolves against edited story files while what it stands on exists.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "display/MessageDataNrbf.h"
#include "engine/story/PersistentDataFolder.h"
#include "engine/story/StoryData.h"
#include "engine/story/StoryNrbf.h"
#include "flow/save/SaveFile.h"
#include "platform/Hash.h"
#include "tools/story/Commands.h"
#include "tools/story/CompiledStorySource.h"
#include "tools/story/MoveNextRunner.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::ReadFile;
using Testing::TempDir;
using Testing::WriteFile;

// Objects are numbered from 0 in this order: start 0, ask 1, answer 2, more 3, stop 4. The save
// and the expected reports use these numbers, so a reordering here changes them.
const std::string kStory =
    Testing::Header("Saves/Story") + R"(  - {id: start, type: node, tags: [Start], children: [ask]}
  - {id: ask, input: true, players: [0], text: Ask, children: [answer], once: true}
  - {id: answer, input: true, players: [1], text: Answer, children: [more, stop]}
  - {id: more, input: true, players: [0], text: More, children: [stop]}
  - {id: stop, input: true, players: [0, 1], text: Stop, effects: [{effect: LaunchEnding}]}
)";

// Each test gets a fresh folder with src for the source and its lock, res for the compiled files,
// and a save made from the unedited story. A test then edits the source, calls Compile again and
// looks at what Check reports.
class CheckSaveTest : public ::testing::Test {
 protected:
  // The save must be written here, before a test edits anything, so that it stands on the old
  // story.
  void SetUp() override {
    PersistentDataFolder::SetRoot(m_dir / "tmp");
    WriteFile(m_dir / "src/story.yaml", kStory);
    Compile();
    // Play start, ask, answer; save while "more" is being selected, as the game loader does.
    CompiledStorySource source(StoryFiles(m_dir / "res", SerializationMode::Protobuf));
    // Loads from the compiled files, not from the YAML, so Compile has to come first.
    auto story = std::make_shared<Story>("Saves/Story", 4, false, source);
    // Keeps loading on this thread, so the loop below does not have to wait for a file.
    story->SetLoadFilesAsync(false);
    MoveNextRunner runner;
    // Each step asks the story what is on offer and selects the first of it: start, then ask, then
    // answer. More and stop are on offer after that, but neither is selected.
    for (int step = 0; step < 3; ++step) {
      MoveNextResult result;
      runner.Run(*story, result);
      story->Select(result.result->front());
    }
    GameDataTable table;
    // The 3 is the index of more, the object being selected. The story's current object is still
    // answer, index 2, and the tests expect both in the report.
    table.Set("GameData", StoryNrbf::FromStoryData(StoryData(story, 3, 0)));
    // The conversation as the display saves it: the lines by file and index, their text left out.
    table.Set("Messages", MessageDataNrbf::FromMessages({
                              MessageData(PunchlineText("", "Saves/Story", 1, PunchlineText::TextType), "Cop", true),
                              MessageData(PunchlineText("", "Saves/Story", 2, PunchlineText::TextType), "Cop"),
                          }));
    SaveFile::Write(m_dir / "offline.save", table);
  }

  // Writes into the same res folder each time and keeps the lock beside the source. The lock
  // carries the ids and their indexes from one compile to the next, which is what lets an old save
  // still find its objects after an edit.
  void Compile() {
    std::ostringstream out, err;
    ASSERT_EQ(RunCommand({"compile", "--out", (m_dir / "res").string(), (m_dir / "src/story.yaml").string()}, out, err),
              0)
        << err.str();
  }

  // Returns the exit status with both output streams joined, so a test need not care which of them
  // a message went to. With locks false the report can name objects by index alone.
  std::pair<int, std::string> Check(bool locks = true) {
    std::ostringstream out, err;
    std::vector<std::string> args = {"check-save", "--root", (m_dir / "res").string()};
    if (locks) args.insert(args.end(), {"--locks", (m_dir / "src").string()});
    args.push_back((m_dir / "offline.save").string());
    int status = RunCommand(args, out, err);
    return {status, out.str() + err.str()};
  }

  TempDir m_dir;
};

// Intro is put first in the source, yet answer must still be 2 and more still 3. If indexes simply
// followed source order they would become 3 and 4, and the save would point at the wrong lines.
TEST_F(CheckSaveTest, ResolvesAndResumesAfterObjectsAreAddedBeforeIt) {
  // Cuts the header off kStory, because a new one is written in front of intro.
  WriteFile(m_dir / "src/story.yaml", Testing::Header("Saves/Story") + "  - {id: intro, type: node}\n" +
                                          kStory.substr(Testing::Header("Saves/Story").size()));
  Compile();
  auto [status, report] = Check();
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("current object: 2 (answer)"), std::string::npos) << report;
  EXPECT_NE(report.find("object being selected: 3 (more)"), std::string::npos) << report;
  // Stop is the child of more, so finding it on offer shows that the game goes on from the resumed
  // place.
  EXPECT_NE(report.find("offered: 4 (stop)"), std::string::npos) << report;
}

TEST_F(CheckSaveTest, NamesWhatAnEditRemoved) {
  std::string edited = ReadFile(m_dir / "src/story.yaml");
  // Erases the whole line of more by replacing everything up to the start of stop with nothing.
  edited.replace(edited.find("  - {id: more"), edited.find("  - {id: stop") - edited.find("  - {id: more"), "");
  // The 12 is the length of "[more, stop]". The child must go as well, since a child that is no
  // object of the file is an error and the compile would fail.
  edited.replace(edited.find("[more, stop]"), 12, "[stop]");
  WriteFile(m_dir / "src/story.yaml", edited);
  Compile();
  auto [status, report] = Check();
  EXPECT_EQ(status, 1) << report;
  // The id and the old index 3 can still be told although the source no longer holds more, because
  // the lock was given.
  EXPECT_NE(report.find("object being selected: object 'more' (3) of Saves/Story was removed"), std::string::npos)
      << report;
}

TEST_F(CheckSaveTest, NamesALineOfTheHistoryThatWasRemoved) {
  // "ask" was chosen and is shown in the conversation; the save stands after it.
  std::string edited = ReadFile(m_dir / "src/story.yaml");
  edited.replace(edited.find("  - {id: ask"), edited.find("  - {id: answer") - edited.find("  - {id: ask"), "");
  // The 15 is the length of "children: [ask]". Start is linked straight to answer, so the edited
  // story still compiles and can be played.
  edited.replace(edited.find("children: [ask]"), 15, "children: [answer]");
  WriteFile(m_dir / "src/story.yaml", edited);
  Compile();
  auto [status, report] = Check();
  EXPECT_EQ(status, 1) << report;
  EXPECT_NE(report.find("shown in the conversation: object 'ask' (1) of Saves/Story was removed"), std::string::npos)
      << report;
  EXPECT_NE(report.find("already chosen: object 'ask' (1) of Saves/Story was removed"), std::string::npos) << report;
  // Searches for the name in quotes, as problems print it. The line for the current object writes
  // (answer) in round brackets and does not match.
  EXPECT_EQ(report.find("'answer'"), std::string::npos) << "only the removed line is named\n" << report;

  // Story files hold no ids: without the locks the hole is still found, by its index.
  auto [statusWithout, without] = Check(false);
  EXPECT_EQ(statusWithout, 1) << without;
  EXPECT_NE(without.find("shown in the conversation: object 1 of Saves/Story was removed"), std::string::npos)
      << without;
  EXPECT_NE(without.find("already chosen: object 1 of Saves/Story was removed"), std::string::npos) << without;
}

TEST_F(CheckSaveTest, TagsAndCountersTheStoryNoLongerNamesAreProblems) {
  // Holds the same objects as kStory and names no tag met_crow, so the save from SetUp must pass
  // first. That makes the tag added below the cause of the later failure.
  WriteFile(m_dir / "src/story.yaml",
            Testing::Header("Saves/Story") + R"(  - {id: start, type: node, tags: [Start], children: [ask]}
  - {id: ask, input: true, players: [0], text: Ask, children: [answer], once: true}
  - {id: answer, input: true, players: [1], text: Answer, children: [more, stop]}
  - {id: more, input: true, players: [0], text: More, children: [stop]}
  - {id: stop, input: true, players: [0, 1], text: Stop, effects: [{effect: LaunchEnding}]}
)");
  Compile();
  EXPECT_EQ(Check().first, 0);
  // A save holding a tag the story renamed since: the resumed game would lose it silently.
  CompiledStorySource source(StoryFiles(m_dir / "res", SerializationMode::Protobuf));
  auto story = std::make_shared<Story>("Saves/Story", 4, false, source);
  story->SetLoadFilesAsync(false);
  // Tags are kept by hash, so the story takes this one although no file of it names met_crow.
  story->tags().AddTag(Platform::StringToHash("met_crow"), PlayersMask(-1));
  GameDataTable table;
  // Nothing has been played here, so -1 stands where SetUp passed the index of the object being
  // selected.
  table.Set("GameData", StoryNrbf::FromStoryData(StoryData(story, -1, 0)));
  // Replaces the save made by SetUp, which Check reads by the same path.
  SaveFile::Write(m_dir / "offline.save", table);
  auto [status, report] = Check();
  EXPECT_EQ(status, 1) << report;
  // The save holds just the hash, so the report can give a number but not the name; the test works
  // out the same number.
  EXPECT_NE(report.find("tag #" + std::to_string(Platform::StringToHash("met_crow")) +
                        " of the save is named by no story file"),
            std::string::npos)
      << report;
}

TEST_F(CheckSaveTest, AWrongRootIsToldAsAWrongRoot) {
  std::ostringstream out, err;
  // The src folder holds the YAML source and its lock, while the compiled stories are under
  // res/Files. The report should point at the option, not list each object of the save as removed.
  EXPECT_EQ(RunCommand({"check-save", "--root", (m_dir / "src").string(), (m_dir / "offline.save").string()}, out, err),
            1);
  EXPECT_NE(out.str().find("holds no Files folder of story files: is --root the folder"), std::string::npos)
      << out.str();
}

TEST_F(CheckSaveTest, AnUnreadableSaveIsAnErrorNotACrash) {
  WriteFile(m_dir / "offline.save", "not a save");
  auto [status, report] = Check();
  // Getting a status back at all shows that the failed read was turned into a message and did not
  // escape as an exception.
  EXPECT_EQ(status, 1);
  EXPECT_NE(report.find("error"), std::string::npos) << report;
}

}  // namespace
}  // namespace Quillmark::StoryTool
