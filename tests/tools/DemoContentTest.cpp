// The shipped demo story: clean under lint, every ending and object reached by seeded games.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "ToolTestSupport.h"
#include "tools/story/CodedWordsSource.h"
#include "tools/story/Commands.h"
#include "tools/story/EffectCatalogue.h"
#include "tools/story/Linter.h"
#include "tools/story/Simulator.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

// Reads the named demo stories in the order given and collects their diagnostics in one place. A
// story that cannot be read fails the calling test but does not stop it: it is left out, so the
// result can be shorter than the list of names.
std::vector<StorySource> ReadDemo(const std::vector<std::string>& names, Diagnostics& diagnostics) {
  std::vector<StorySource> sources;
  for (const std::string& name : names) {
    auto source = SourceReader::ReadFile((Testing::DemoDir() / (name + ".story.yaml")).string(), diagnostics);
    EXPECT_TRUE(source) << diagnostics.ToString();
    if (source) sources.push_back(std::move(*source));
  }
  return sources;
}

TEST(DemoContentTest, LintsWithoutErrorOrWarning) {
  Diagnostics diagnostics;
  std::vector<StorySource> sources = ReadDemo({"night", "dawn", "rooftop"}, diagnostics);
  LintOptions options;
  auto words = CodedWordsSource::Read((Testing::SourceDir() / "content/stories/codedwords.yaml").string(), diagnostics);
  // The words are dereferenced on the next line, so the test has to stop here if they could not be
  // read.
  ASSERT_TRUE(words);
  options.codedWords = words->Keys();
  options.skins =
      std::set<std::string>{"Narrator", "Cop", "Recruit", "Informant", "Lantern", "Radio", "Subtitle", "Photo"};
  Linter::Check(sources, options, diagnostics);
  // Counting all diagnostics, not only errors, makes a single warning fail the test. Those
  // gathered while reading the stories and the coded words count as well.
  EXPECT_EQ(diagnostics.all().size(), 0u) << diagnostics.ToString();
}

// The play-tests the demo ships: each plays its choices and holds what it expects.
TEST(DemoContentTest, ItsPlayTestsPass) {
  std::vector<std::string> args = {"test"};
  for (const auto& entry : std::filesystem::directory_iterator(Testing::DemoDir() / "tests")) {
    if (entry.path().string().ends_with(".test.yaml")) args.push_back(entry.path().string());
  }
  // The list already holds the command name, so a size of 1 would mean that no play-test was found
  // and the run below would prove nothing.
  ASSERT_GT(args.size(), 1u);
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand(args, out, err), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("0 failure(s)"), std::string::npos) << out.str();
}

TEST(DemoContentTest, UsesEveryEffectThatStoryFilesCanHold) {
  Diagnostics diagnostics;
  std::set<std::string> used;
  size_t objects = 0;
  for (const StorySource& source : ReadDemo({"night", "dawn"}, diagnostics)) {
    objects += source.objects.size();
    EXPECT_EQ(source.languages, (std::vector<std::string>{"English", "French"}));
    for (const SourceObject& object : source.objects) {
      for (const SourceEffect& effect : object.effects) used.insert(effect.className);
    }
  }
  EXPECT_GE(objects, 150u);
  for (const EffectInfo& info : EffectCatalogue::All()) {
    // Entries with a negative subtype are left out of the check, so the two stories need not use
    // them.
    if (info.subtype < 0) continue;
    EXPECT_TRUE(used.count(std::string(info.className))) << info.className;
  }
}

TEST(DemoContentTest, SeededGamesReachEveryEndingAndObject) {
  Diagnostics diagnostics;
  SimulationOptions options;
  options.runs = 3000;
  // A fixed seed keeps the random games the same from one run of the test to the next, so a rare
  // ending does not come and go.
  options.seed = 1;
  SimulationReport report = Simulator(ReadDemo({"night", "dawn"}, diagnostics)).Run(options);
  EXPECT_TRUE(report.Clean()) << report.ToText();
  for (const char* ending :
       {"Demo/Dawn#end_partners_4", "Demo/Dawn#end_arrest_3", "Demo/Dawn#end_fall_3", "Demo/Dawn#end_escape_3"}) {
    EXPECT_GT(report.endings.count(ending), 0u) << ending << "\n" << report.ToText();
  }
  int total = 0;
  // The sum runs over all recorded endings, not just the four above. A game that got stuck or went
  // round for ever would leave it short of 3000.
  for (const auto& [where, count] : report.endings) total += count;
  EXPECT_EQ(total, options.runs) << "every game ends in an ending";
}

TEST(DemoContentTest, CutsceneSubtitlesPlayToTheirEnd) {
  Diagnostics diagnostics;
  SimulationOptions options;
  options.runs = 200;
  options.maxPunchlines = 1;
  SimulationReport report = Simulator(ReadDemo({"rooftop"}, diagnostics)).Run(options);
  EXPECT_TRUE(report.Clean()) << report.ToText();
  // Running out of subtitles is recorded as an ending too, under the last object's key with a
  // suffix that tells it from a launched ending.
  EXPECT_EQ(report.endings.begin()->first, "Kinematics/Rooftop#sub_end (end of cutscene)");
}

}  // namespace
}  // namespace Quillmark::StoryTool
