// Broken sources and the error each must give, with the place it must name.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "tools/story/Linter.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::Header;

// One row of the table: a whole source text and the error it must give. Line and column count from
// 1.
struct BrokenSource {
  const char* name;
  std::string text;
  const char* message;  // a part of the error's message
  int line;
  int column;
};

const std::string kStart = "  - {id: start, type: node, tags: [Start], children: [a]}\n";

std::vector<BrokenSource> Cases() {
  // More keys than the reader compares one by one: a key written twice is found all the same.
  std::string manyKeys = "  - {id: a, type: node";
  // The first 22 characters are followed by ten keys of 7 characters (", k0: 0") and sixteen of 8
  // (", k10: 0"), which makes 220. The repeated k3 comes after one more comma and blank, hence
  // column 223 in its row.
  for (int k = 0; k < 26; ++k) manyKeys += ", k" + std::to_string(k) + ": 0";
  manyKeys += ", k3: 1}\n";
  // An unknown or repeated key is reported at the key, a bad value at the value, and something
  // missing at the start of the map that lacks it. In UnknownChild, for example, column 35 is the
  // opening bracket and 36 the first letter of the child's name. Editing the text before the fault
  // therefore moves the expected column.
  return {
      {"YamlSyntax", Header() + "  - {id: start, tags: [Start\n", "'[' opened here is never closed", 5, 23},
      {"NotAMap", "- just a list\n", "is a map", 1, 1},
      {"MissingFile", "players: 2\nlanguages: [English]\nobjects: []\n", "missing 'file'", 1, 1},
      {"PathLeavesRoot", "file: ../outside\nlanguages: [English]\nobjects: []\n", "relative path", 1, 7},
      {"UnknownChild", Header() + kStart + "  - {id: a, type: node, children: [nowhere]}\n", "child 'nowhere'", 6, 36},
      {"DuplicateId", Header() + kStart + "  - {id: a, type: node}\n  - {id: a, type: node}\n", "duplicate id 'a'", 7,
       5},
      {"UnknownEffect", Header() + kStart + "  - {id: a, type: node, effects: [{effect: Explode}]}\n",
       "unknown effect 'Explode'", 6, 44},
      {"UnknownEffectField", Header() + kStart + "  - {id: a, type: node, effects: [{effect: PlaySound, volume: 3}]}\n",
       "has no field 'volume'", 6, 55},
      {"BadCondition", Header() + kStart + "  - {id: a, type: node, counters: [\"trust >> 3\"]}\n",
       "bad counter condition", 6, 36},
      {"ConditionWithoutNumber", Header() + kStart + "  - {id: a, type: node, counters: [\"trust >= x\"]}\n",
       "bad counter condition", 6, 36},
      {"MissingTranslation", Header() + kStart + "  - {id: a, text: {English: Hello}}\n", "no French translation", 6,
       19},
      {"UnknownPlaceholder", Header() + kStart + "  - {id: a, text: \"You have {gold:1}\"}\n",
       "unknown placeholder kind 'gold'", 6, 19},
      {"UnclosedPlaceholder", Header() + kStart + "  - {id: a, text: \"You have {counter:gold\"}\n", "never closed", 6,
       19},
      {"NamePlaceholderNeedsNumber", Header() + kStart + "  - {id: a, text: \"Hi {name:cop}\"}\n", "player number", 6,
       19},
      {"DuplicateKeyInALongMap", Header() + kStart + manyKeys, "key 'k3' appears twice", 6, 223},
      {"UnknownObjectKey", Header() + kStart + "  - {id: a, type: node, colour: red}\n", "unknown key 'colour'", 6, 25},
      {"DuplicateKey", Header() + kStart + "  - {id: a, type: node, once: true, once: false}\n", "'once' appears twice",
       6, 37},
      {"PlayerOutOfRange", Header() + kStart + "  - {id: a, type: node, players: [2]}\n", "player 2 does not exist", 6,
       35},
      {"PriorityOutOfRange", Header() + kStart + "  - {id: a, type: node, priority: 300}\n", "from 0 to 255", 6, 35},
      {"TextOnNode", Header() + kStart + "  - {id: a, type: node, text: Hi}\n", "needs a line or custom", 6, 31},
      {"SkinOnLine", Header() + kStart + "  - {id: a, type: line, text: Hi, skin: Cop}\n", "needs a custom object", 6,
       41},
      {"CounterNameWithoutFlag",
       Header() + kStart + "  - {id: a, type: node, effects: [{effect: UpdateCounter, hash: x, effectValue: y}]}\n",
       "valueIsCounter", 6, 81},
      {"NoStart", Header() + "  - {id: a, type: node}\n", "no object is tagged Start", 1, 1},
      {"NetBinaryOnlyEffect",
       Header() + kStart + "  - {id: a, type: node, effects: [{effect: UpdateBotPriority, valueToAdd: 1}]}\n",
       "cannot be stored in Protobuf", 6, 35},
      {"LoadFileWithoutFile", Header() + kStart + "  - {id: a, type: node, effects: [{effect: LoadFile}]}\n",
       "LoadFile needs the 'file'", 6, 35},
      {"ObjectNotAMap", Header() + kStart + "  - just text\n", "a story object is a map", 6, 5},
      {"ChildrenAsAMap", Header() + kStart + "  - {id: a, type: node, children: {x: 1}}\n", "a name or a list of names",
       6, 35},
      {"TextAsAList", Header() + kStart + "  - {id: a, text: [one, two]}\n", "a text is a string", 6, 19},
      {"EffectsNotAList", Header() + kStart + "  - {id: a, type: node, effects: {effect: LaunchEnding}}\n",
       "'effects' must be a list", 6, 34},
      {"EffectNotAMap", Header() + kStart + "  - {id: a, type: node, effects: [LaunchEnding]}\n", "an effect is a map",
       6, 35},
      {"MaskAsText", Header() + kStart + "  - {id: a, type: node, players: everyone}\n", "is no player mask", 6, 34},
      {"LanguagesMissing", "file: A\nobjects: []\n", "'languages' must list", 1, 1},
      {"BotTargetUnknown",
       Header() + kStart +
           "  - {id: a, type: node, effects: [{effect: UpdateBotPriority, targetPunchlineId: ghost}]}\n",
       "'ghost' is no object", 6, 82},
  };
}

// GoogleTest finds this overload by the type of its argument and uses it to print a parameter.
// Without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BrokenSource& c, std::ostream* os) { *os << c.name; }

class SourceErrorsTest : public ::testing::TestWithParam<BrokenSource> {};

TEST_P(SourceErrorsTest, ReportsTheFaultAtItsPlace) {
  const BrokenSource& c = GetParam();
  Diagnostics diagnostics;
  // Some faults are found while reading and others only by the linter, and a row does not say
  // which. When reading gives no source there is nothing to lint, and the error must already be
  // among the diagnostics.
  std::optional<StorySource> source = SourceReader::ReadText(c.text, "broken.yaml", diagnostics);
  if (source) Linter::CheckErrors(*source, {}, diagnostics);
  ASSERT_TRUE(diagnostics.HasErrors()) << c.name;
  bool found = false;
  for (const Diagnostic& d : diagnostics.all()) {
    // One fault may bring other errors or warnings with it, and these are ignored. If several
    // errors hold the expected text, each of them must be at the expected place.
    if (d.severity != Severity::Error || d.message.find(c.message) == std::string::npos) continue;
    found = true;
    EXPECT_EQ(d.where.file, "broken.yaml");
    EXPECT_EQ(d.where.line, c.line) << d.ToString();
    EXPECT_EQ(d.where.column, c.column) << d.ToString();
  }
  EXPECT_TRUE(found) << "expected '" << c.message << "' in:\n" << diagnostics.ToString();
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, SourceErrorsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SourceReaderTest, ReadsEveryFieldOfAnObject) {
  const std::string text = Header() + R"(  - id: start
    type: node
    tags: [Start]
    children: [a]
  - id: a
    input: true
    players: [1]
    priority: 7
    once: true
    tags: [met, !angry]
    counters: ["trust >= 3", "gold ≤ 2", "x = -4"]
    text: {English: "Gold: {counter:gold}", French: "Or : {counter:gold}"}
    button: Go
    neutral: true
    recipient: 1
    skin: Cop
    appears: false
    bot: 12
    children: [start]
    effects:
      - {effect: ActivateTags, delayed: 2, hashedTags: [met], mask: [0]}
)";
  Diagnostics diagnostics;
  std::optional<StorySource> source = SourceReader::ReadText(text, "full.yaml", diagnostics);
  ASSERT_TRUE(source);
  ASSERT_FALSE(diagnostics.HasErrors()) << diagnostics.ToString();
  const SourceObject& a = source->objects[1];
  EXPECT_TRUE(a.input);
  // Players are kept as a bit mask: the list [1] sets bit 1, which is 2. The effect's mask [0]
  // below sets bit 0 and gives 1 in the same way.
  EXPECT_EQ(a.players, 2);
  EXPECT_EQ(a.priority, 7);
  EXPECT_TRUE(a.once);
  ASSERT_EQ(a.tags.size(), 2u);
  EXPECT_TRUE(a.tags[1].inverse) << "an unquoted !angry is a YAML tag, still read as the inverse tag";
  EXPECT_EQ(a.tags[1].tag.name, "angry");
  ASSERT_EQ(a.counters.size(), 3u);
  // The source writes ">=" here and the single character "≤" in the next condition; both spellings
  // end up as the one-character symbol.
  EXPECT_EQ(a.counters[0].symbol, u'\u2265');
  EXPECT_EQ(a.counters[1].symbol, u'\u2264');
  EXPECT_EQ(a.counters[2].value, -4);
  EXPECT_EQ(*a.text.For("French"), "Or : {counter:gold}");
  EXPECT_EQ(*a.button.For("French"), "Go") << "a plain string serves every language";
  EXPECT_EQ(a.recipient, 1);
  EXPECT_FALSE(a.appears);
  EXPECT_EQ(a.bot, 12);
  ASSERT_EQ(a.effects.size(), 1u);
  EXPECT_EQ(a.effects[0].delayed, 2);
  EXPECT_EQ(a.effects[0].fields.at("mask").mask, 1);
}

}  // namespace
}  // namespace Quillmark::StoryTool

namespace Quillmark::StoryTool {
namespace {

// The complete example of docs/story-format.md is a source that compiles.
TEST(StoryFormatDocTest, TheDocumentedExampleCompiles) {
  const std::string doc = Testing::ReadFile(Testing::SourceDir() / "docs/story-format.md");
  // The opening fence with its newline is 8 characters long, so the example starts right after it
  // and runs to the next fence. Only the first YAML block of the document is taken.
  const size_t start = doc.find("```yaml\n") + 8;
  const std::string example = doc.substr(start, doc.find("```", start) - start);
  Diagnostics diagnostics;
  std::optional<StorySource> source = SourceReader::ReadText(example, "story-format.md", diagnostics);
  ASSERT_TRUE(source);
  Linter::CheckErrors(*source, {}, diagnostics);
  EXPECT_FALSE(diagnostics.HasErrors()) << diagnostics.ToString();
  // The count is tied to the document: adding an object to the example or removing one means
  // changing it here.
  EXPECT_EQ(source->objects.size(), 4u);
}

}  // namespace
}  // namespace Quillmark::StoryTool

namespace Quillmark::StoryTool {
namespace {

// Whatever the bytes, reading and checking a source reports faults and never throws: every cut
// of a real source, and the same with characters replaced.
TEST(SourceRobustnessTest, DamagedSourcesGiveDiagnosticsNotCrashes) {
  const std::string text = Testing::ReadFile(Testing::DemoDir() / "dawn.story.yaml");
  // Cuts are 97 bytes apart, so they fall at varied places within lines, and the first one leaves
  // an empty text.
  for (size_t cut = 0; cut < text.size(); cut += 97) {
    // The first variant ends at the cut. The second keeps the whole text and puts stray closing
    // brackets, a quote, a tab and an opening brace in at the cut, so the parser also meets damage
    // with more text after it.
    for (const std::string& damaged : {text.substr(0, cut), text.substr(0, cut) + "]}:\"\t{" + text.substr(cut)}) {
      Diagnostics diagnostics;
      std::optional<StorySource> source;
      // The result is assigned inside the check so that whatever could still be read goes on to
      // the linter.
      EXPECT_NO_THROW(source = SourceReader::ReadText(damaged, "damaged.yaml", diagnostics)) << cut;
      if (source) {
        EXPECT_NO_THROW(Linter::Check({*source}, {}, diagnostics)) << cut;
      }
    }
  }
}

}  // namespace
}  // namespace Quillmark::StoryTool
