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

// A story of the players' choices, for play-tests.
const std::string kChoices = Header("Faults/Choices") + R"(  - {id: s, type: node, tags: [Start], children: [hello]}
  - {id: hello, text: "Hello", children: [go], effects: [{effect: ActivateCounter, hash: gold, effectValue: 3}]}
  - {id: go, input: true, players: [0], text: "Go on", children: [stay, leave]}
  - id: stay
    input: true
    players: [1]
    text: "Stay"
    children: [go]
    effects: [{effect: UpdateCounter, hash: gold, effectValue: 2, operatorToUse: "+"}]
  - {id: leave, input: true, players: [1], text: "Leave", effects: [{effect: LaunchEnding}]}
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

// One row of the table: the files to write, the command to run and what its report has to say. The
// first place in the report where `where` occurs decides the row: `words` must follow it on the
// same line.
struct Fault {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
  // underscores, as googletest asks.
  const char* name;
  // A name may include folders, as game/Sounds/door_creak.wav does. Files ending in .yaml are
  // compared with their text again after the run.
  std::map<std::string, std::string> files;  // under the test's folder
  std::vector<std::string> args;             // "@" starts a path in the test's folder
  // Empty when the fault lies in the command line and has no place in a file; `words` must then be
  // on the first line of the report. The folder in front of the file name is left out, as the
  // test's folder is made only when the row runs. Where the column is left out, as in
  // "story.yaml:5:", the first fault reported for that line is the one looked at.
  std::string where;                         // "file:line:" (and column where it matters)
  // Matched as a piece of the line, so it can stop where a path would begin, as in "(Sounds/ in ".
  // Placeholders are expected in the report's order, not the text's: kStory has {name:1} first,
  // yet DroppedPlaceholder expects {counter:gold} {name:1}.
  std::string words;
  int status = 1;      // 2: a wrong command line
  // Empty means no such check. DuplicateIdAlone fills it: the second object called a must be
  // reported as a duplicate and not also as one that cannot be reached.
  std::string absent;  // words no line of the report may hold (a cascade of follow-on faults)
};

// A resource root as the game has it, with one name of each kind a story may use.
std::map<std::string, std::string> GameRoot(std::map<std::string, std::string> files) {
  // Images and sounds are empty files, as the rows that use them turn on names alone. The name
  // goes without the extension: rain_loop.wav gives the rain_loop that MisspeltMusic expects as
  // its hint. An entry the caller passes under one of these paths is overwritten.
  files["game/Backgrounds/docks.png"] = "";
  files["game/Characters/informant.png"] = "";
  files["game/Pictures/boat.png"] = "";
  files["game/Musics/rain_loop.wav"] = "";
  files["game/Sounds/door_creak.wav"] = "";
  files["game/templates/Kinematics/Rooftop.json"] = "{}";
  // Skins come from the messages creators of the templates. Sailor is none of the four here, while
  // Photo is the skin MissingPicture uses, so that its picture is the wrong name and not its skin.
  files["game/templates/Display/Conversation.json"] =
      R"({"components": [{"type": "MessagesCreator", "messageSkins": [{"name": "Cop"}, {"name": "Player1"},)"
      R"( {"name": "Player2"}], "pictureSkins": [{"name": "Photo"}]}]})";
  // Map places are the ids of District and Place components; with pier and crane as the two here,
  // lighthouse has no match.
  files["game/templates/templates/Game.json"] =
      R"({"children": [{"components": [{"type": "District", "id": "pier"}, {"type": "Place", "id": "crane"}]}]})";
  // lantern is one letter away from both misspellings, lanter in an effect and lanterns in a
  // text's {coded:...}; the second row expects it as the hint.
  files["game/CodedWords.xml"] =
      "<CodedWordsContainer><words><CodedWord><key>lantern</key></CodedWord></words>"
      "</CodedWordsContainer>";
  return files;
}

// A source whose start node runs `effects` and whose one line is `line`.
std::string Named(const std::string& effects, const std::string& line = "{id: l, text: Hi}") {
  return Header() + "  - {id: s, type: node, tags: [Start], children: [l], effects: [" + effects +
         ", {effect: LaunchEnding}]}\n  - " + line + "\n";
}

// Lines and columns count from 1. In MisspeltEffect the object's brace is at column 5, `effects`
// at 40 and its list at 49, so the name after `[{effect: ` starts at 59, the column the row
// expects. Changing the text in front of a fault moves its column, and the row's `where` has to
// move with it.
std::vector<Fault> Faults() {
  const std::string merge = "merge";
  return {
      {"StaleTranslation",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:1}, {counter:gold} pièces", "Adieu", "Hi {name:1}")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "English text of 'Faults/Story|hello|text' changed since it was translated",
       1,
       ""},
      {"DroppedPlaceholder",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:1}, des pièces", "Adieu")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "placeholders {name:1}, its source text {counter:gold} {name:1}",
       1,
       ""},
      {"RenamedPlaceholder",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:2}, {counter:gold} pièces", "Adieu")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "placeholders {counter:gold} {name:2}, its source text {counter:gold} {name:1}",
       1,
       ""},
      {"PlaceholderInASharedText",
       {{"story.yaml", kStory}, {"fr.csv", "key,source,translation\nFaults/Story|bye|text,Bye,Adieu {coded:sun}\n"}},
       {merge, "--lang", "French", "--table", "@fr.csv", "@story.yaml"},
       "fr.csv:2:1: error",
       "placeholders {coded:sun}, its source text none",
       1,
       ""},
      {"DuplicateKey",
       {{"story.yaml", kStory},
        {"fr.po", Table("Salut {name:1}, {counter:gold} pièces", "Adieu") +
                      "\nmsgctxt \"Faults/Story|bye|text\"\nmsgid \"Bye\"\nmsgstr \"Salut\"\n"}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:14:1: error",
       "key 'Faults/Story|bye|text' is given twice (first at line 10)",
       1,
       ""},
      {"LanguageOrderOfTwoFiles",
       {{"one.yaml", Header("Faults/One") + "  - {id: s, type: node, tags: [Start], effects: [{effect: LoadFile, "
                                            "file: Faults/Two}]}\n"},
        {"two.yaml",
         "file: Faults/Two\nplayers: 2\nlanguages: [French, English]\nobjects:\n"
         "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@one.yaml", "@two.yaml"},
       "two.yaml:3:12: error",
       "languages [French, English] differ from [English, French] of ",
       1,
       ""},
      {"LanguagesOfTheGame",
       {{"story.yaml", kStory}, {"engine.yaml", "Verbose: false\nLanguages: [French, English]\n"}},
       {"lint", "--settings", "@engine.yaml", "@story.yaml"},
       "story.yaml:3:12: error",
       "are not the game's \"Languages\" setting [French, English] (",
       1,
       ""},
      {"MisspeltEffect",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEndign}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:59: error",
       "unknown effect 'LaunchEndign' (did you mean 'LaunchEnding'?)",
       1,
       ""},
      {"MisspeltEffectField",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: PlaySound, sond: x}]}\n"}},
       {"compile", "--out", "@res", "@story.yaml"},
       "story.yaml:5:70: error",
       "effect PlaySound has no field 'sond' (did you mean 'sound'?)",
       1,
       ""},
      {"MisspeltChild",
       {{"story.yaml", Header() + "  - {id: start, type: node, tags: [Start], children: [helo]}\n"
                                  "  - {id: hello, type: node, effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:55: error",
       "child 'helo' of 'start' is no object of this file (did you mean 'hello'?)",
       1,
       ""},
      {"LowerCaseStart",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [start], children: [e]}\n"
                                  "  - {id: e, type: node, effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:32: error",
       "tag 'start' is not it (did you mean 'Start'?)",
       1,
       ""},
      {"OperatorOfUpdateCounter",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: UpdateCounter, hash: g, "
                                  "operatorToUse: plus}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:98: error",
       "'operatorToUse' takes exactly one character: +, -, *, = or \xC3\xB7",
       1,
       ""},
      {"UnclosedBrace",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start]\n  - {id: e, type: node}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:5: error",
       "a '{' opened here is never closed by its '}' (the parser gave up at line 6)",
       1,
       ""},
      {"BraceLeftOpenBeforeKeys",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [a]}\n  - id: a\n"
                                  "    text: {English: \"A {{x}}\", French: \"B # not a comment\"\n"
                                  "    children: [b]\n  - {id: b, text: B}\n  - {id: c, text: C}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:7:11: error",
       "a '{' opened here is never closed by its '}'",
       1,
       ""},
      {"BooleanNamesItsKey",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], once: maybe}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:46: error",
       "'once' is true or false, not 'maybe'",
       1,
       ""},
      {"NumberNamesItsKey",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], priority: high}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:5:50: error",
       "'priority' is a whole number from 0 to 255, not 'high'",
       1,
       ""},
      {"CompileWithoutARoot",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"compile", "@story.yaml"},
       "",
       "compile needs --out ROOT",
       2,
       ""},
      {"TwoSourcesOfOneFile",
       {{"one.yaml",
         Header("Faults/Same") + "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"},
        {"two.yaml",
         Header("Faults/Same") + "  - {id: t, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"compile", "--out", "@res", "@one.yaml", "@two.yaml"},
       "two.yaml:1:7: error",
       "file 'Faults/Same' is also the file of ",
       1,
       ""},
      {"TranslationDropsACounter",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [l]}\n"
                                  "  - id: l\n    text: {English: \"Fuel: {counter:fuel}\", French: \"Essence\"}\n"
                                  "    effects: [{effect: ActivateCounter, hash: fuel}, {effect: LaunchEnding}]\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:7:53: error",
       "the French text of 'l' has placeholders none, the English one {counter:fuel}",
       1,
       ""},
      {"TranslationRenamesAPlayer",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [l]}\n"
                                  "  - id: l\n    button: {English: \"Hi {name:1}\", French: \"Salut {name:2}\"}\n"
                                  "    text: Hi\n    effects: [{effect: LaunchEnding}]\n"}},
       {"compile", "--out", "@res", "@story.yaml"},
       "story.yaml:7:46: error",
       "the French button of 'l' has placeholders {name:2}, the English one {name:1}",
       1,
       ""},
      {"DuplicateIdAlone",
       {{"story.yaml", Header() + "  - {id: s, type: node, tags: [Start], children: [a]}\n"
                                  "  - {id: a, text: A, effects: [{effect: LaunchEnding}]}\n"
                                  "  - {id: a, text: B}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:7:5: error",
       "duplicate id 'a' (first at line 6)",
       1,
       "cannot be reached"},
      {"MissingBackground",
       GameRoot({{"story.yaml", Named("{effect: ChangeBackground, background: dock}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "background 'dock' is not one of the game's backgrounds (Backgrounds/ in ",
       1,
       ""},
      {"MissingSound",
       GameRoot({{"story.yaml", Named("{effect: PlaySound, sound: foghorn}")}}),
       {"compile", "--out", "@out", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "sound 'foghorn' is not one of the game's sounds (Sounds/ in ",
       1,
       ""},
      {"MisspeltMusic",
       GameRoot({{"story.yaml", Named("{effect: ChangeMusic, music: rain_lop}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "(did you mean 'rain_loop'?)",
       1,
       ""},
      {"MissingPicture",
       GameRoot({{"story.yaml", Named("{effect: AddPicture, picture: boats, skin: Photo}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "picture 'boats' is not one of the game's pictures (Pictures/ in ",
       1,
       ""},
      {"MissingCharacter",
       GameRoot({{"story.yaml", Named("{effect: ChangeCharacter, character: sailor}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "character 'sailor' is not one of the game's characters (Characters/ in ",
       1,
       ""},
      {"MissingCutscene",
       GameRoot({{"story.yaml", Named("{effect: PlayKinematic, kinematic: Roftop}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "cutscene 'Roftop' is not one of the game's cutscenes (templates/Kinematics/ in ",
       1,
       ""},
      {"MissingMapPlace",
       GameRoot({{"story.yaml", Named("{effect: MapEnableItem, id: lighthouse}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "map place 'lighthouse' is not one of the game's map places (the districts and places of templates/ in ",
       1,
       ""},
      {"MissingSkin",
       GameRoot({{"story.yaml", Named("{effect: PlaySound, sound: door_creak}", "{id: l, text: Hi, skin: Sailor}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:6:5: error",
       "skin 'Sailor' is not one of the game's skins (the messages creators of templates/ in ",
       1,
       ""},
      {"MisspeltCodedWord",
       GameRoot({{"story.yaml", Named("{effect: UpdateCodedWord, key: lanter, index: 0}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:5:",
       "coded word 'lanter' is not one of the game's coded words (CodedWords.xml in ",
       1,
       ""},
      {"MisspeltCodedWordInAText",
       GameRoot({{"story.yaml",
                  Named("{effect: PlaySound, sound: door_creak}", "{id: l, text: \"The {coded:lanterns}\"}")}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:6:",
       "(did you mean 'lantern'?)",
       1,
       ""},
      {"ResourcesThatAreNoFolder",
       {{"story.yaml", Named("{effect: PlaySound, sound: x}")}},
       {"lint", "--resources", "@nowhere", "@story.yaml"},
       "",
       "--resources names no folder",
       2,
       ""},
      {"PlayTestChoiceAfterTheEnd",
       {{"story.yaml", kStory},
        {"t.test.yaml", "story: story.yaml\ntests:\n  - name: too far\n    choices: [hello]\n"}},
       {"test", "@t.test.yaml"},
       "t.test.yaml:4:15: error",
       "test 'too far': choice 'hello' is not offered (the game has ended)",
       1,
       ""},
      {"PlayTestChoiceNotOffered",
       {{"story.yaml", kChoices},
        {"t.test.yaml", "story: story.yaml\ntests:\n  - name: wrong way\n    choices: [\"Go on\", nowhere]\n"}},
       {"test", "@t.test.yaml"},
       "t.test.yaml:4:24: error",
       "test 'wrong way': choice 'nowhere' is not offered (offered: stay (\"Stay\"), leave (\"Leave\"))",
       1,
       ""},
      {"PlayTestCounterThatDiffers",
       {{"story.yaml", kChoices},
        {"t.test.yaml",
         "story: story.yaml\ntests:\n  - name: rich\n    choices: [go, stay]\n    expect:\n      counters: {gold: "
         "4}\n"}},
       {"test", "@t.test.yaml"},
       "t.test.yaml:6:24: error",
       "test 'rich': counter 'gold' expected 4, it is 5",
       1,
       ""},
      {"PlayTestEndingAndLineShown",
       {{"story.yaml", kChoices},
        {"t.test.yaml",
         "story: story.yaml\ntests:\n  - name: early\n    choices: []\n    expect:\n"
         "      ending: leave\n      shown: [\"Hello\"]\n"}},
       {"test", "@t.test.yaml"},
       "t.test.yaml:6:15: error",
       "test 'early': ending 'leave' expected, the game has not ended",
       1,
       ""},
      {"PluralFormsOfTheWrongNumber",
       {{"story.yaml",
         Header() + "  - {id: s, type: node, tags: [Start], children: [l]}\n  - id: l\n"
                    "    text: {English: \"{counter:v|one voucher|# vouchers}\", French: \"{counter:v|# bon}\"}\n"
                    "    effects: [{effect: ActivateCounter, hash: v}, {effect: LaunchEnding}]\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:7:67: error",
       "{counter:v|...} at character 1 gives 1 plural form(s): write two",
       1,
       ""},
      {"PluralFormsOfAName",
       {{"story.yaml", Header() +
                           "  - {id: s, type: node, tags: [Start], children: [l]}\n"
                           "  - {id: l, text: \"Hi {name:1|you|you all}\", effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:",
       "plural forms at character 4 belong to a counter",
       1,
       ""},
      {"PluralFormsInAMergedTranslation",
       {{"story.yaml", kStory}, {"fr.po", Table("Salut {name:1}, {counter:gold|une pièce|# pièces|trop}", "Adieu")}},
       {merge, "--lang", "French", "--table", "@fr.po", "@story.yaml"},
       "fr.po:5:1: error",
       "gives 3 plural form(s): write two",
       1,
       ""},
      {"CastOfMorePlayersThanTheStory",
       {{"story.yaml",
         "file: Faults/Cast\nplayers: 2\nlanguages: [English, French]\ncast:\n  players:\n"
         "    - {name: a}\n    - {name: b}\n    - {name: c}\nobjects:\n"
         "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:8:7: error",
       "the cast names 3 players; the story has 2",
       1,
       ""},
      {"CastNameWithoutItsTranslation",
       {{"story.yaml",
         "file: Faults/Cast\nplayers: 2\nlanguages: [English, French]\ncast:\n  players:\n"
         "    - {name: {English: the keeper}}\nobjects:\n"
         "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:",
       "the name of player 0 of the cast has no French translation",
       1,
       ""},
      {"CastSpeakerOfAMissingSkin",
       GameRoot({{"story.yaml",
                  "file: Faults/Cast\nplayers: 2\nlanguages: [English, French]\ncast:\n  speakers:\n"
                  "    Sailor: the sailor\nobjects:\n"
                  "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}}),
       {"lint", "--resources", "@game", "@story.yaml"},
       "story.yaml:6:5: error",
       "skin 'Sailor' is not one of the game's skins",
       1,
       ""},
      {"CastNameWithAPlaceholder",
       {{"story.yaml",
         "file: Faults/Cast\nplayers: 2\nlanguages: [English, French]\ncast:\n  players:\n"
         "    - {name: \"{name:1}\"}\nobjects:\n"
         "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:",
       "a name of the cast is plain text: no placeholders",
       1,
       ""},
      {"TabInTheIndentation",
       {{"story.yaml", Header() + "  - id: s\n\ttype: node\n"}},
       {"lint", "@story.yaml"},
       "story.yaml:6:",
       "a tab in the indentation: indent with spaces",
       1,
       ""},
  };
}

// Holds nothing of its own: each row makes its folder inside the test body, so rows share no
// files.
class AuthoringFaultsTest : public ::testing::TestWithParam<Fault> {};

// Writes the row's files, runs its command within this process through RunCommand(), and checks
// the exit status, then the report, then the sources. Only a missing `where` ends the test early,
// as there is then no line to look at; the other checks record a failure and go on.
TEST_P(AuthoringFaultsTest, FailsAtTheFaultWithWordsThatMendIt) {
  const Fault& fault = GetParam();
  TempDir dir;
  for (const auto& [name, text] : fault.files) WriteFile(dir / name, text);
  std::vector<std::string> args;
  // "@fr.po" becomes the full path of fr.po in the test's folder, while "--lang" and "French" pass
  // as they are. "@nowhere" gives a path that no file of its row was written to, which is what
  // that row needs.
  for (const std::string& arg : fault.args) args.push_back(arg[0] == '@' ? (dir / arg.substr(1)).string() : arg);
  std::ostringstream out, err;
  // The report is read from `err` alone, so a fault written to `out` would count as missing.
  EXPECT_EQ(RunCommand(args, out, err), fault.status) << err.str();
  const std::string report = err.str();
  // An empty `absent` would be found in every report, so it has to be skipped.
  if (!fault.absent.empty()) {
    EXPECT_EQ(report.find(fault.absent), std::string::npos) << report;
  }
  // No command makes up a resource root where it runs.
  EXPECT_FALSE(std::filesystem::exists("resources"));
  // find() gives the first match, and an empty `where` matches at 0: for CompileWithoutARoot the
  // line looked at is the first of the report.
  const size_t at = report.find(fault.where);
  ASSERT_NE(at, std::string::npos) << "expected '" << fault.where << "' in:\n" << report;
  // The line is cut from the match on, so words standing before the place do not count. When the
  // report ends without a line break, the count is larger than what is left and substr() takes
  // everything to the end.
  const std::string line = report.substr(at, report.find('\n', at) - at);
  EXPECT_NE(line.find(fault.words), std::string::npos) << "expected '" << fault.words << "' in:\n" << report;
  // A refused merge leaves the sources as they were.
  for (const auto& [name, text] : fault.files) {
    // Done after every command, not just merge. Play-test files and engine.yaml have this ending
    // too, while translation tables and the made-up resources are not compared.
    if (name.ends_with(".yaml")) {
      EXPECT_EQ(Testing::ReadFile(dir / name), text) << name;
    }
  }
}

// googletest calls Faults() while it registers the tests during its initialisation in main, after
// kStory and kChoices have been built. Each row becomes a test of its own, such as
// Table/AuthoringFaultsTest.FailsAtTheFaultWithWordsThatMendIt/StaleTranslation, which a filter
// can pick alone.
INSTANTIATE_TEST_SUITE_P(Table, AuthoringFaultsTest, ::testing::ValuesIn(Faults()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace Quillmark::StoryTool
