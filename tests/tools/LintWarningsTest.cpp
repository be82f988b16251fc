// Sources that compile but would trip a playthrough, and the warning each must give.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "tools/story/Linter.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::Header;

struct Suspicious {
  const char* name;
  std::string objects;
  const char* message;
  int line;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Suspicious& c, std::ostream* os) { *os << c.name; }

// Without LaunchEnding this childless node would itself draw the dead-end warning.
const std::string kEnd = "  - {id: end, type: node, effects: [{effect: LaunchEnding}]}\n";

std::vector<Suspicious> Cases() {
  return {
      {"Unreachable",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n" + kEnd +
           "  - {id: lost, type: node, children: [end]}\n",
       "'lost' cannot be reached", 7},
      {"DeadEndWithoutEnding", "  - {id: s, type: node, tags: [Start], children: [stop]}\n  - {id: stop, type: node}\n",
       "dead end that is not an ending", 6},
      {"TagNeverActivated",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, type: node, tags: [ghost], effects: "
       "[{effect: LaunchEnding}]}\n",
       "tag 'ghost' is tested but never activated", 6},
      {"CounterNeverCreated",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, type: node, counters: [\"gold > 1\"], "
       "effects: [{effect: LaunchEnding}]}\n",
       "counter 'gold' is compared but never created", 6},
      {"CounterShownNeverCreated",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, text: \"{counter:gold}\", effects: "
       "[{effect: LaunchEnding}]}\n",
       "shows counter 'gold'", 6},
      {"SkinNotInList",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, text: Hi, skin: Pirate, effects: "
       "[{effect: LaunchEnding}]}\n",
       "skin 'Pirate' is not in the skin list", 6},
      {"EffectSkinNotInList",
       "  - {id: s, type: node, tags: [Start], children: [end], effects: [{effect: AddPicture, picture: p, skin: "
       "Frame}]}\n" +
           kEnd,
       "skin 'Frame' is not in the skin list", 5},
      {"InputForNoPlayer",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, input: true, players: [], text: Hi, "
       "effects: [{effect: LaunchEnding}]}\n",
       "offered to no player", 6},
      {"CodedWordUnknown",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, text: \"{coded:moon}\", effects: "
       "[{effect: LaunchEnding}]}\n",
       "coded word 'moon' is not in the coded-words dictionary", 6},
      {"CodedWordIndexTooHigh",
       "  - {id: s, type: node, tags: [Start], children: [end], effects: [{effect: UpdateCodedWord, key: sun, index: "
       "3}]}\n" +
           kEnd,
       "has only 2 translation(s)", 5},
      {"LoadFileOutsideTheStory",
       "  - {id: s, type: node, tags: [Start], effects: [{effect: LoadFile, file: Elsewhere/Story}]}\n",
       "none of the given sources defines", 5},
      {"BotZeroInProtobuf",
       "  - {id: s, type: node, tags: [Start], children: [end]}\n  - {id: end, text: Hi, bot: 0, effects: [{effect: "
       "LaunchEnding}]}\n",
       "read back as 128", 6},
  };
}

class LintWarningsTest : public ::testing::TestWithParam<Suspicious> {};

// Other warnings may appear beside the expected one, but an error fails the case, because these
// sources must still compile.
TEST_P(LintWarningsTest, WarnsWithoutFailing) {
  const Suspicious& c = GetParam();
  Diagnostics diagnostics;
  std::optional<StorySource> source = SourceReader::ReadText(Header() + c.objects, "story.yaml", diagnostics);
  ASSERT_TRUE(source);
  LintOptions options;
  // The table depends on these two lists. Cop is the only known skin, so Pirate and Frame are
  // reported. The word sun has 2 translations, so index 3 is too high, and moon is not in the
  // dictionary at all.
  options.skins = std::set<std::string>{"Cop"};
  options.codedWords = std::map<std::string, int>{{"sun", 2}};
  Linter::Check({*source}, options, diagnostics);
  EXPECT_FALSE(diagnostics.HasErrors()) << diagnostics.ToString();
  bool found = false;
  for (const Diagnostic& d : diagnostics.all()) {
    // Each warning that contains the message must be on the expected line, not just the first one
    // found.
    if (d.severity == Severity::Warning && d.message.find(c.message) != std::string::npos) {
      found = true;
      EXPECT_EQ(d.where.line, c.line) << d.ToString();
    }
  }
  EXPECT_TRUE(found) << "expected '" << c.message << "' in:\n" << diagnostics.ToString();
}

// The last argument names each test after its row; without it the tests would be numbered.
INSTANTIATE_TEST_SUITE_P(Table, LintWarningsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The object credits has no children and no effect, just like stop in the DeadEndWithoutEnding
// row. The difference is that last launches the ending on the only way there, so no diagnostic of
// any severity may remain.
TEST(LinterTest, EndingLaunchedEarlierMakesTheDeadEndAnEnding) {
  Diagnostics diagnostics;
  auto source = SourceReader::ReadText(Header() + R"(  - {id: s, type: node, tags: [Start], children: [last]}
  - {id: last, text: Bye, children: [credits], effects: [{effect: LaunchEnding}]}
  - {id: credits, text: Credits}
)",
                                       "story.yaml", diagnostics);
  ASSERT_TRUE(source);
  Linter::Check({*source}, {}, diagnostics);
  EXPECT_EQ(diagnostics.all().size(), 0u) << diagnostics.ToString();
}

// The second file tests the tag met and the counter gold, which only the first file activates.
// Both sources must go into one Check call: that is what lets the linter match the tests with the
// effects and find the S/Two that LoadFile names.
TEST(LinterTest, TagsAndCountersAreSharedByTheFilesOfOneStory) {
  Diagnostics diagnostics;
  auto first = SourceReader::ReadText(Header("S/One") + R"(  - id: s
    type: node
    tags: [Start]
    effects: [{effect: ActivateTags, hashedTags: [met]}, {effect: ActivateCounter, hash: gold}, {effect: LoadFile, file: S/Two}]
)",
                                      "one.yaml", diagnostics);
  auto second = SourceReader::ReadText(
      Header("S/Two") +
          R"(  - {id: s, type: node, tags: [Start, met], counters: ["gold = 0"], effects: [{effect: LaunchEnding}]}
)",
      "two.yaml", diagnostics);
  ASSERT_TRUE(first && second);
  Linter::Check({*first, *second}, {}, diagnostics);
  EXPECT_EQ(diagnostics.all().size(), 0u) << diagnostics.ToString();
}

}  // namespace
}  // namespace Quillmark::StoryTool
