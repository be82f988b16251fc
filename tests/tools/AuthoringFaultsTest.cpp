// Broken sources, tables and settings as authors write them: each command fails naming the file
// and line of the fault with the words that say how to mend it.
#include <gtest/gtest.h>

#include <map>

#include "ToolTestSupport.h"
#include "tools/story/Commands.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::Header;
using Testing::TempDir;
using Testing::WriteFile;

// A small story as a translator receives it: comments, one shared text, one per language.
const std::string kStory = Header("Faults/Story") + R"(  # the way in
  - {id: start, type: node, tags: [Start], children: [hello]}
  - id: hello
    text: {English: "Hello {name:1}, {counter:gold} coins", French: "Salut {name:1}, {counter:gold} pièces"}
    children: [bye]
    effects: [{effect: ActivateCounter, hash: gold, effectValue: 3}]
  - id: bye
    text: "Bye"
    effects: [{effect: LaunchEnding}]
)";

// The PO table extract writes for kStory, with {hello} and {bye} for the two translations.
std::string Table(const std::string& hello, const std::string& bye, const std::string& helloSource = "") {
  return "msgid \"\"\nmsgstr \"\"\n\n"
         "#: story.yaml:7\nmsgctxt \"Faults/Story|hello|text\"\nmsgid \"" +
         (helloSource.empty() ? std::string("Hello {name:1}, {counter:gold} coins") : helloSource) + "\"\nmsgstr \"" +
         hello +
         "\"\n\n"
         "#: story.yaml:11\nmsgctxt \"Faults/Story|bye|text\"\nmsgid \"Bye\"\nmsgstr \"" +
         bye + "\"\n";
}

struct Fault {
  const char* name;
  std::map<std::string, std::string> files;  // under the test's folder
  std::vector<std::string> args;             // "@" starts a path in the test's folder
  std::string where;                         // "file:line:" (and column where it matters)
  std::string words;
};

std::vector<Fault> Faults() {
  const std::string merge = "merge";
  return {
      {"StaleTranslation",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:1}, {counter:gold} pièces", "Adieu", "Hi {name:1}")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "English text of 'Faults/Story|hello|text' changed since it was translated"},
      {"DroppedPlaceholder",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:1}, des pièces", "Adieu")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "placeholders {name:1}, its source text {counter:gold} {name:1}"},
      {"RenamedPlaceholder",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:2}, {counter:gold} pièces", "Adieu")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "placeholders {counter:gold} {name:2}, its source text {counter:gold} {name:1}"},
      {"PlaceholderInASharedText",
       {{"story.yaml", kStory}, {"fr.csv", "key,source,translation\nFaults/Story|bye|text,Bye,Adieu {coded:sun}\n"}},
       {merge, "--lang", "French", "--table", "@fr.csv", "@story.yaml"},
       "fr.csv:2:1: error",
       "placeholders {coded:sun}, its source text none"},
      {"DuplicateKey",
       {{"story.yaml", kStory},
        {"fr.po", Table("Salut {name:1}, {counter:gold} pièces", "Adieu") +
                      "\nmsgctxt \"Faults/Story|bye|text\"\nmsgid \"Bye\"\nmsgstr \"Salut\"\n"}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:14:1: error",
       "key 'Faults/Story|bye|text' is given twice (first at line 10)"},
      {"LanguageOrderOfTwoFiles",
       {{"one.yaml", Header("Faults/One") + "  - {id: s, type: node, tags: [Start], effects: [{effect: LoadFile, "
                                            "file: Faults/Two}]}\n"},
        {"two.yaml",
         "file: Faults/Two\nplayers: 2\nlanguages: [French, English]\nobjects:\n"
         "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@one.yaml", "@two.yaml"},
       "two.yaml:3:12: error",
       "languages [French, English] differ from [English, French] of "},
      {"LanguagesOfTheGame",
       {{"story.yaml", kStory}, {"engine.yaml", "Verbose: false\nLanguages: [French, English]\n"}},
       {"lint", "--settings", "@engine.yaml", "@story.yaml"},
       "story.yaml:3:12: error",
       "are not the game's \"Languages\" setting [French, English] ("},
      {"MisspeltEffect",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEndign}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:59: error",
       "unknown effect 'LaunchEndign' (did you mean 'LaunchEnding'?)"},
      {"MisspeltEffectField",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: PlaySound, sond: x}]}\n"}},
       {"compile", "--out", "@res", "@story.yaml"},
       "story.yaml:5:70: error",
       "effect PlaySound has no field 'sond' (did you mean 'sound'?)"},
      {"MisspeltChild",
       {{"story.yaml", Header() + "  - {id: start, type: node, tags: [Start], children: [helo]}\n"
                                  "  - {id: hello, type: node, effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:55: error",
       "child 'helo' of 'start' is no object of this file (did you mean 'hello'?)"},
      {"LowerCaseStart",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [start], children: [e]}\n"
                                  "  - {id: e, type: node, effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:32: error",
       "tag 'start' is not it (did you mean 'Start'?)"},
      {"OperatorOfUpdateCounter",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: UpdateCounter, hash: g, "
                                  "operatorToUse: plus}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:98: error",
       "'operatorToUse' takes exactly one character: +, -, *, = or \xC3\xB7"},
      {"UnclosedBrace",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start]\n  - {id: e, type: node}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:3: error",
       "is a '{' or '[' above left open"},
      {"TwoSourcesOfOneFile",
       {{"one.yaml", Header("Faults/Same") + "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"},
        {"two.yaml", Header("Faults/Same") + "  - {id: t, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"compile", "--out", "@res", "@one.yaml", "@two.yaml"},
       "two.yaml:1:7: error",
       "file 'Faults/Same' is also the file of "},
      {"TranslationDropsACounter",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [l]}\n"
                                  "  - id: l\n    text: {English: \"Fuel: {counter:fuel}\", French: \"Essence\"}\n"
                                  "    effects: [{effect: ActivateCounter, hash: fuel}, {effect: LaunchEnding}]\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:7:53: error",
       "the French text of 'l' has placeholders none, the English one {counter:fuel}"},
      {"TranslationRenamesAPlayer",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [l]}\n"
                                  "  - id: l\n    button: {English: \"Hi {name:1}\", French: \"Salut {name:2}\"}\n"
                                  "    text: Hi\n    effects: [{effect: LaunchEnding}]\n"}},
       {"compile", "--out", "@res", "@story.yaml"},
       "story.yaml:7:46: error",
       "the French button of 'l' has placeholders {name:2}, the English one {name:1}"},
      {"TabInTheIndentation",
       {{"story.yaml", Header() + "  - id: s\n\ttype: node\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:",
       "a tab in the indentation: indent with spaces"},
  };
}

class AuthoringFaultsTest : public ::testing::TestWithParam<Fault> {};

TEST_P(AuthoringFaultsTest, FailsAtTheFaultWithWordsThatMendIt) {
  const Fault& fault = GetParam();
  TempDir dir;
  for (const auto& [name, text] : fault.files) WriteFile(dir / name, text);
  std::vector<std::string> args;
  for (const std::string& arg : fault.args) args.push_back(arg[0] == '@' ? (dir / arg.substr(1)).string() : arg);
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand(args, out, err), 1) << err.str();
  const std::string report = err.str();
  const size_t at = report.find(fault.where);
  ASSERT_NE(at, std::string::npos) << "expected '" << fault.where << "' in:\n" << report;
  const std::string line = report.substr(at, report.find('\n', at) - at);
  EXPECT_NE(line.find(fault.words), std::string::npos) << "expected '" << fault.words << "' in:\n" << report;
  // A refused merge leaves the sources as they were.
  for (const auto& [name, text] : fault.files) {
    if (name.ends_with(".yaml")) {
      EXPECT_EQ(Testing::ReadFile(dir / name), text) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AuthoringFaultsTest, ::testing::ValuesIn(Faults()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace Quillmark::StoryTool
