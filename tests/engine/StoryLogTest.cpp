/*
 * Checks the exact log of a story: which lines are written, in what order and at what level, from
 * construction through two file switches. Lines() turns the captured colour markup into short
 * readable strings and empties the capture, so each check covers just the steps since the one
 * before. Because whole lists are compared, an extra, missing or reordered line fails the test.
 */
#include "StoryTestSupport.h"
#include "engine/settings/QuillmarkLogger.h"

namespace QuillmarkTest {
namespace {

// The story's log lines, read back as "group | level | text".
class StoryLog : public StoryFixture {
 protected:
  // The logger is a shared instance and one test turns it quiet, so the verbose setting is made
  // anew before each test.
  void SetUp() override {
    QuillmarkLogger::instance().SetVerbose(true);
    // "go" has two effects so that the log shows them in playing order, and the bare node only
    // brings the object count to 2.
    source.Add("Ep/A", 1, [] {
      return Objects(MakeLine("go").Start().Player().Effects(
                         {std::make_shared<LoadFileEffect>("Ep/B"), std::make_shared<PreventSwitchEffect>()}),
                     MakeNode());
    });
    source.Add("Ep/B", 1, [] {
      return Objects(MakeNode().Start().Children({1}),
                     MakeLine("back").Player().Effects({std::make_shared<LoadFileEffect>("Ep/A")}));
    });
  }

  // Expects "<color=#RRGGBB>group</color> | text" and a line break. Levels are told apart by a
  // second colour around the text; a line without one counts as "None". An unknown colour also
  // gives "None" but keeps its tag in the text, so the comparison still fails visibly.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto& entry : log.Entries()) {
      EXPECT_EQ(entry.level, Platform::LogLevel::Info);
      const std::string& t = entry.text;
      const size_t groupEnd = t.find("</color> | ");
      // The order of the conditions matters: an empty text fails the first one, so back() is not
      // called on it.
      if (t.rfind("<color=#", 0) != 0 || groupEnd == std::string::npos || t.back() != '\n') {
        ADD_FAILURE() << "not a logger line: " << t;
        continue;
      }
      // The opening tag is 8 + 6 + 1 = 15 characters long. With "Story" as the group, groupEnd is
      // 20 and the group is the 5 characters from 15.
      const std::string group = t.substr(15, groupEnd - 15);
      // The separator "</color> | " has 11 characters, and the twelfth taken off the length is the
      // line break. With groupEnd at 20 and a line of 44 characters, the text is the 12 from
      // position 31, such as "Move next...".
      std::string text = t.substr(groupEnd + 11, t.size() - groupEnd - 12);
      std::string level = "None";
      for (const auto& [color, name] : {std::pair{"00AA00", "OK"}, std::pair{"5555EE", "Strong"}}) {
        const std::string open = std::string("<color=#") + color + ">";
        if (text.rfind(open, 0) == 0 && text.ends_with("</color>")) {
          level = name;
          // Takes off the level's opening tag and the 8 characters of "</color>".
          text = text.substr(open.size(), text.size() - open.size() - 8);
        }
      }
      lines.push_back(group + " | " + level + " | " + text);
    }
    // Makes a bare call to Lines() a way to drop what earlier steps logged.
    log.Clear();
    return lines;
  }

  // As a member it exists before SetUp runs and captures for the whole test.
  Platform::LogCapture log;
};

TEST_F(StoryLog, EveryLineWithItsLevel) {
  auto story = Make("Ep/A");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Story | None | Start story initialization...",
                         "Story | None | Start loading file...",
                         "Story | Strong | File name : Ep/A",
                         "Story | Strong | Language ID : 0",
                         "Story | None | Start loading fiction objects",
                         "Story | OK | Fiction objects have been loaded",
                         "Story | Strong | Objects count : 2",
                         "Story | OK | Initialization is done",
                     }));

  // Nothing has been selected yet, so this move-next has no "Current obj" line, unlike the later
  // ones.
  auto* go = Next(*story).result->at(0);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"Story | None | Move next...", "Story | Strong | Available children : 1"}));

  // The load is requested while LoadFile plays, so its lines come before "Played LoadFile".
  // "Selected" closes the list because the effects run first. Ep/B's objects are not mentioned
  // until the next move-next.
  story->Select(go);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Story | None | Start loading file...",
                         "Story | Strong | File name : Ep/B",
                         "Story | Strong | Language ID : 0",
                         "Effect | None | Played LoadFile",
                         "Effect | None | Played PreventPlayerSwitch",
                         "Story | None | Selected [0 - Punchline]",
                     }));

  // The rest of the switch is logged ahead of "Move next...". The old file's data is saved before
  // the new objects count as loaded, and the current object already shows index -1.
  auto* start = Next(*story).result->at(0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Story | None | Start loading fiction objects..",
                         "Story | OK | Saved data of the previous file",
                         "Story | OK | Fiction objects have been loaded",
                         "Story | Strong | Objects count : 2",
                         "Story | None | Move next...",
                         "Story | Strong | Current obj : [-1 - Punchline]",
                         "Story | Strong | Available children : 1",
                     }));

  story->Select(start);
  Lines();
  story->Select(Next(*story).result->at(0));
  Lines();
  // Returning to Ep/A adds one line to the earlier list, "Loaded data of the current new file",
  // because Ep/A left saved flags behind. Ep/B had none on its first visit.
  Next(*story);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Story | None | Start loading fiction objects..",
                         "Story | OK | Saved data of the previous file",
                         "Story | OK | Fiction objects have been loaded",
                         "Story | Strong | Objects count : 2",
                         "Story | Strong | Loaded data of the current new file",
                         "Story | None | Move next...",
                         "Story | Strong | Current obj : [-1 - Punchline]",
                         "Story | Strong | Available children : 1",
                     }));
}

// A delayed effect is logged with its full wait of 3 when it enters the queue, and no "Played"
// line may appear for it.
TEST_F(StoryLog, DelayedEffectsSayHowLongTheyWait) {
  std::vector<std::string> played;
  source.Add("D", 1, [&] {
    return Objects(MakeLine("a").Start().Player().Effects({std::make_shared<RecordingEffect>(&played, "x", 3)}));
  });
  auto story = Make("D");
  auto* line = Next(*story).result->at(0);
  Lines();
  story->Select(line);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Effect | None | Delayed RecordingEffect : 3",
                                               "Story | None | Selected [0 - Punchline]"}));
}

TEST_F(StoryLog, NothingIsWrittenWhenQuiet) {
  // Set before the story is made, so that initialization, a selection and a file switch are all
  // covered.
  QuillmarkLogger::instance().SetVerbose(false);
  auto story = Make("Ep/A");
  story->Select(Next(*story).result->at(0));
  Next(*story);
  // Looks at the raw entries instead of Lines(), so an entry of whatever level or format would
  // fail the test.
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace QuillmarkTest
