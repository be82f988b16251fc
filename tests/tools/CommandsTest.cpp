/*
 * Exercises the story command line from argument list to result. Tests write small YAML sources
 * into a TempDir, pass arguments to RunCommand through RunTool, and check the exit status, the two
 * text streams and the files left on disk. Two tests that need typed input start the built
 * quillmark-story program through a shell instead and read its output from a file. The play tests
 * also use the game and its resources under QM_BINARY_DIR, so those have to be built first. The
 * cast test goes one step further and loads a compiled cast into the engine, whose settings it has
 * to put back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ToolTestSupport.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/texts/SpeakerNames.h"
#include "engine/texts/StoryCast.h"
#include "tools/story/Commands.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::TempDir;
using Testing::WriteFile;

struct Outcome {
  // The tests pin three values: 0 for success, 1 for a fault in the story, a file or the coverage
  // data, and 2 for a command line that cannot be understood.
  int status;
  std::string out;
  std::string err;
};

// Runs the command inside the test process with fresh streams, so messages of one call never mix
// with those of another. The arguments start at the subcommand; there is no program name in front.
// The braces fill Outcome by position, so its field order matters here.
Outcome RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommand(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CommandsTest, WrongCommandLinesExitTwoWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The messages are fragments to search for, so the wording around them may change. The test
  // writes no a.yaml, and a source that is missing gives lint status 1 further down, so the 2
  // expected here shows that the command line is judged before the source is read.
  for (const Case& c : std::vector<Case>{{{}, "usage"},
                                         {{"fly"}, "unknown command 'fly'"},
                                         {{"lint", "--colour", "x"}, "unknown option --colour"},
                                         {{"simulate", "--runs", "many", "a.yaml"}, "--runs takes a whole number"},
                                         {{"compile", "--mode", "XML", "a.yaml"}, "Protobuf or NETBinary"},
                                         {{"decompile", "--root", "r", "../escape"}, "not a story file path"},
                                         {{"extract", "a.yaml"}, "needs --lang"}}) {
    Outcome outcome = RunTool(c.args);
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

TEST(CommandsTest, LintFailsOnErrorsAndOnWarningsWhenAsked) {
  TempDir dir;
  // The child 'ghost' is no object of the file, which makes this an error. The other source has a
  // start that leads nowhere, which is just a warning.
  WriteFile(dir / "bad.yaml", Testing::Header() + "  - {id: s, type: node, tags: [Start], children: [ghost]}\n");
  WriteFile(dir / "warn.yaml", Testing::Header() + "  - {id: s, type: node, tags: [Start]}\n");
  Outcome bad = RunTool({"lint", (dir / "bad.yaml").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.yaml:5:51: error: child 'ghost'"), std::string::npos) << bad.err;
  // The same file gives 0 here and 1 with --werror: the option changes how a warning counts, not
  // what is found.
  EXPECT_EQ(RunTool({"lint", (dir / "warn.yaml").string()}).status, 0);
  EXPECT_EQ(RunTool({"lint", "--werror", (dir / "warn.yaml").string()}).status, 1);
  // A source that does not exist is a failure of the run, status 1, and not a wrong command line,
  // status 2.
  EXPECT_EQ(RunTool({"lint", (dir / "missing.yaml").string()}).status, 1);
}

TEST(CommandsTest, CompileWritesEveryLanguageAndTheInfos) {
  TempDir dir;
  // The name in the header, not the name s.yaml, decides where the output goes: A/B/Story becomes
  // the folder Files/A/B/Story, and its last part becomes the prefix of the files in it.
  WriteFile(dir / "s.yaml", Testing::Header("A/B/Story") +
                                "  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n");
  Outcome outcome = RunTool({"compile", "--out", (dir / "res").string(), (dir / "s.yaml").string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The numbered files are one per language, counted from 0, and the infos file stands beside them
  // once.
  for (const char* file : {"Story_0.bytes", "Story_1.bytes", "Story_infos.bytes"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "res/Files/A/B/Story" / file)) << file;
  }
  // The lock file belongs to the source and lies next to it, not under --out.
  EXPECT_TRUE(std::filesystem::exists(dir / "s.yaml.lock"));
}

TEST(CommandsTest, DamagedStoryFilesAreReportedByName) {
  TempDir dir;
  WriteFile(dir / "res/Files/Bad/Bad_infos.bytes", std::string("\x08\x02", 2));
  WriteFile(dir / "res/Files/Bad/Bad_0.bytes", "\x0a\xff\xff garbage");
  Outcome outcome = RunTool({"decompile", "--root", (dir / "res").string(), "Bad"});
  EXPECT_EQ(outcome.status, 1);
  // The message has to name the file that cannot be read, because one story is spread over several
  // and the command line gave just "Bad".
  EXPECT_NE(outcome.err.find("Bad_0.bytes"), std::string::npos) << outcome.err;
  // A story that is absent altogether gets a message of its own, so it can be told apart from a
  // damaged one.
  Outcome missing = RunTool({"decompile", "--root", (dir / "res").string(), "Missing"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("File is missing"), std::string::npos) << missing.err;
}

TEST(CommandsTest, GraphDrawsObjectsEdgesAndFileSwitches) {
  TempDir dir;
  // Both sources call their first object s. In the graph each object is named file#id, so G/One#s
  // and G/Two#s stay apart.
  WriteFile(dir / "one.yaml", Testing::Header("G/One") +
                                  "  - {id: s, type: node, tags: [Start], children: [e]}\n"
                                  "  - {id: e, text: End, effects: [{effect: LoadFile, file: G/Two}]}\n");
  WriteFile(dir / "two.yaml", Testing::Header("G/Two") + "  - {id: s, type: node, tags: [Start]}\n");
  Outcome outcome = RunTool({"graph", (dir / "one.yaml").string(), (dir / "two.yaml").string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("digraph story"), std::string::npos);
  EXPECT_NE(outcome.out.find("\"G/One#s\" -> \"G/One#e\";"), std::string::npos) << outcome.out;
  // LoadFile names a file and no object, so the dashed edge ends at the Start object of G/Two.
  // That edge comes from an effect, while the solid ones come from children.
  EXPECT_NE(outcome.out.find("\"G/One#e\" -> \"G/Two#s\" [style=dashed];"), std::string::npos) << outcome.out;
}

TEST(CommandsTest, GraphDetailsTellWhatEachEdgeNeedsAndDoes) {
  TempDir dir;
  // Each object shows one case: a sets the tag that e needs, b has a counter condition and no way
  // on, e ends the story, and nothing leads to lost.
  WriteFile(dir / "g.yaml", Testing::Header("G/D") + R"(  - {id: s, type: node, tags: [Start], children: [a, b]}
  - {id: a, input: true, players: [0], text: Go, children: [e], effects: [{effect: ActivateTags, hashedTags: [went]}]}
  - {id: b, input: true, players: [1], text: Stay, counters: ["trust > 2"]}
  - {id: e, tags: [went], text: Bye, effects: [{effect: UpdateCounter, hash: trust, effectValue: 1, operatorToUse: "+"}, {effect: LaunchEnding}]}
  - {id: lost, text: Nobody}
)");
  const std::string plain = RunTool({"graph", (dir / "g.yaml").string()}).out;
  // The semicolon directly after the target proves that the edge has no attribute list at all.
  EXPECT_NE(plain.find("\"G/D#s\" -> \"G/D#a\";"), std::string::npos) << "no labels without --details\n" << plain;
  Outcome outcome = RunTool({"graph", "--details", (dir / "g.yaml").string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string& dot = outcome.out;
  // The search text stops before the closing bracket, so further attributes may follow the label.
  EXPECT_NE(dot.find("\"G/D#s\" -> \"G/D#a\" [label=\"do +went\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"G/D#s\" -> \"G/D#b\" [label=\"if trust > 2\""), std::string::npos) << dot;
  // An edge shows what its target needs and does: the tag went as the condition, then both effects
  // of e in their order, joined by a semicolon. The doubled backslash leaves the two characters \n
  // in the DOT text, where Graphviz breaks the line.
  EXPECT_NE(dot.find("[label=\"if went\\ndo trust + 1; ENDING\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("\"G/D#b\" [label=\"b\\nStay\", shape=ellipse, color=orange"), std::string::npos) << "a dead end\n"
                                                                                                       << dot;
  EXPECT_NE(dot.find("\"G/D#lost\" [label=\"lost\\nNobody\", shape=ellipse, color=grey"), std::string::npos)
      << "unreachable\n"
      << dot;
  // Red marks an object that ends the story. Object b has no children either, but without
  // LaunchEnding it is drawn as a dead end.
  EXPECT_NE(dot.find("\"G/D#e\" [label=\"e\\nBye\", shape=ellipse, color=red"), std::string::npos) << dot;
  EXPECT_NE(dot.find("cluster_legend"), std::string::npos) << dot;
}

// simulate --coverage writes every edge with its count; graph --coverage reads it back and marks the
// edges never taken; --svg renders the graph with Graphviz.
TEST(CommandsTest, CoverageGoesFromTheSimulationIntoTheGraph) {
  TempDir dir;
  WriteFile(dir / "story.yaml",
            Testing::Header("T/Cov") +
                "  - {id: s, type: node, tags: [Start], children: [a, b]}\n"
                "  - {id: a, input: true, players: [0], text: A, effects: [{effect: LaunchEnding}]}\n"
                "  - {id: b, input: true, players: [0], text: B, tags: [never], "
                "effects: [{effect: LaunchEnding}]}\n");
  const std::string story = (dir / "story.yaml").string(), coverage = (dir / "cov.txt").string();
  // Object b needs the tag never, which no effect sets, so all 20 runs must take a. That makes the
  // counts exact although the runs are simulated: a = 20, and one of the two edges is never taken.
  Outcome simulated = RunTool({"simulate", "--runs", "20", "--coverage", coverage, story});
  EXPECT_EQ(simulated.status, 0) << simulated.out;
  EXPECT_NE(simulated.out.find("Choice edges never taken: 1 of 2\n  T/Cov#s -> b\n"), std::string::npos)
      << simulated.out;
  EXPECT_NE(Testing::ReadFile(coverage).find("T/Cov#s -> a = 20\n"), std::string::npos);

  Outcome graph = RunTool({"graph", "--coverage", coverage, story});
  ASSERT_EQ(graph.status, 0) << graph.err;
  // The closing bracket belongs to the search text here: an edge that was taken gets its count but
  // no colour.
  EXPECT_NE(graph.out.find("\"T/Cov#s\" -> \"T/Cov#a\" [label=\"20x\", fontsize=8];"), std::string::npos) << graph.out;
  EXPECT_NE(graph.out.find("\"T/Cov#s\" -> \"T/Cov#b\" [label=\"never\", fontsize=8, color=\"#d0006f\""),
            std::string::npos)
      << graph.out;

  // The count must be a number. The fault is reported with file, line and column, as one in a
  // story source would be.
  WriteFile(dir / "bad.txt", "T/Cov#s -> a = many\n");
  Outcome bad = RunTool({"graph", "--coverage", (dir / "bad.txt").string(), story});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.txt:1:1: error: not a coverage line"), std::string::npos) << bad.err;

  Outcome svg = RunTool({"graph", "--svg", "--coverage", coverage, story});
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find("<svg"), std::string::npos);
  // The colour of the untaken edge has to survive the rendering, which shows that the coverage
  // reached the SVG and not just the DOT text.
  EXPECT_NE(svg.out.find("#d0006f"), std::string::npos);
}

// play compiles into a copy of the game's resources and runs the game there; played again after an
// edit it resumes the save at the same object and shows the edited line; --from starts elsewhere.
TEST(CommandsTest, PlayRunsTheGameOnTheSourcesAndResumesAfterAnEdit) {
  const std::filesystem::path game = std::filesystem::path(QM_BINARY_DIR) / "src" / "app" / "quillmark";
  const std::filesystem::path resources = std::filesystem::path(QM_BINARY_DIR) / "resources";
  // Stops at once when the game or its resources have not been built, before a later failure could
  // look like a fault of play.
  ASSERT_TRUE(std::filesystem::exists(game) && std::filesystem::exists(resources / "Settings.bytes"));
  TempDir dir;
  // Builds the same story with a different line for object a. The ids stay the same, so a save
  // made with one text still fits the other. Object s sets fuel to 2, and r prints it through a
  // plural pattern: 1 gives "one can", 2 gives "2 cans".
  const auto source = [](const std::string& second) {
    return Testing::Header("Mine/Pier") +
           "  - {id: s, type: node, tags: [Start], children: [q], effects: [{effect: ActivateCounter, hash: fuel, "
           "effectValue: 2}]}\n"
           "  - {id: q, input: true, players: [0], skin: Cop, text: \"Ready?\", children: [a]}\n"
           "  - {id: a, input: true, players: [1], skin: Recruit, text: \"" +
           second +
           "\", children: [r]}\n"
           "  - {id: r, input: true, players: [0], skin: Cop, text: \"{counter:fuel|one can|# cans} of fuel\", "
           "effects: [{effect: LaunchEnding}]}\n";
  };
  WriteFile(dir / "pier.story.yaml", source("Aye."));
  // Each call shares one data directory, so the save of one run is there for the next, while the
  // transcripts go to separate files. The extra arguments come after the source path.
  const auto play = [&](const std::string& transcript, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"play",
                                     "--resources",
                                     resources.string(),
                                     "--game",
                                     game.string(),
                                     "--ui",
                                     "headless",
                                     "--choose",
                                     "0",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--transcript",
                                     (dir / transcript).string()};
    args.push_back((dir / "pier.story.yaml").string());
    args.insert(args.end(), more.begin(), more.end());
    return RunTool(args);
  };
  Outcome first = play("one.txt");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(Testing::ReadFile(dir / "one.txt").find("AddPlayerMessage\tCop\tReady?"), std::string::npos);
  // Unlike compile, which leaves a lock file beside its source.
  EXPECT_FALSE(std::filesystem::exists(dir / "pier.story.yaml.lock")) << "play leaves the sources' folder alone";

  WriteFile(dir / "pier.story.yaml", source("Aye, captain."));
  Outcome second = play("two.txt");
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string resumed = Testing::ReadFile(dir / "two.txt");
  EXPECT_NE(resumed.find("Aye, captain."), std::string::npos) << resumed;
  EXPECT_NE(resumed.find("2 cans of fuel"), std::string::npos) << resumed;
  // Equal first and last positions mean that the line occurs at most once. A game started again on
  // top of the resumed one would show it a second time.
  EXPECT_EQ(resumed.find("Ready?\n"), resumed.rfind("Ready?\n")) << "resumed, not started again:\n" << resumed;

  // Starting at r skips s, which would have set fuel to 2. The counter therefore comes from
  // --counter, and 1 selects the singular form of the pattern.
  Outcome from = play("three.txt", {"--new", "--from", "r", "--counter", "fuel=1", "--", "--answer", "yes"});
  ASSERT_EQ(from.status, 0) << from.err;
  const std::string started = Testing::ReadFile(dir / "three.txt");
  EXPECT_EQ(started.find("Ready?"), std::string::npos) << started;
  EXPECT_NE(started.find("one can of fuel"), std::string::npos) << started;

  Outcome wrong = play("four.txt", {"--from", "nowhere"});
  // The option itself is well formed, but the object it names is not in the story, so this is
  // status 1 and not 2.
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("--from nowhere is no object of Mine/Pier"), std::string::npos) << wrong.err;
}

// Shared by the cast test and the terminal test, which put it between their header lines and
// "objects:", so it has to end with a newline. A character is either one name for every language,
// like Maud, or a name per language, like Ned.
const std::string kCast = R"(cast:
  players:
    - {name: {English: "the keeper", French: "la gardienne"}, character: Maud}
    - {name: {English: "the sailor", French: "le marin"}, character: {English: Ned, French: "Édouard"}}
  speakers:
    Cop: {English: "the keeper", French: "la gardienne"}
    Lantern: {English: "the harbour master", French: "la capitainerie"}
)";

// Stands in for the interface texts and knows a single skin, one that the cast leaves out. A name
// for Radio can therefore come from here alone, and a name for Cop from the cast alone.
std::optional<std::string> Interface(std::string_view skin) {
  return skin == "Radio" ? std::optional<std::string>("the radio") : std::nullopt;
}

// compile writes the cast of a source, and of the sources of its folder that declare none; the
// game reads it per language, the interface texts naming the skins it does not.
TEST(CommandsTest, TheCastIsWrittenForEveryFileOfTheFolderAndReadPerLanguage) {
  TempDir dir;
  const std::string objects = "objects:\n  - {id: s, type: node, tags: [Start], effects: [{effect: LaunchEnding}]}\n";
  // All three sources lie in the same directory on disk. What groups them is the folder in their
  // "file:" line: Sea/Two shares the cast of Sea/One, and Land/Far gets none.
  WriteFile(dir / "one.yaml", "file: Sea/One\nplayers: 2\nlanguages: [English, French]\n" + kCast + objects);
  WriteFile(dir / "two.yaml", "file: Sea/Two\nplayers: 2\nlanguages: [English, French]\n" + objects);
  WriteFile(dir / "far.yaml", "file: Land/Far\nplayers: 2\nlanguages: [English, French]\n" + objects);
  Outcome compiled = RunTool({"compile", "--out", (dir / "root").string(), (dir / "one.yaml").string(),
                              (dir / "two.yaml").string(), (dir / "far.yaml").string()});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "root/Files/Land/Far/Far_cast.xml")) << "another folder, another story";
  const std::string cast = Testing::ReadFile(dir / "root/Files/Sea/Two/Two_cast.xml");
  EXPECT_EQ(cast, Testing::ReadFile(dir / "root/Files/Sea/One/One_cast.xml"));

  // From here on the test changes engine settings that outlive it. The checks up to the clean-up
  // are EXPECTs, not ASSERTs, so a failed one still reaches the lines that undo this.
  SetInterfaceSpeakerNames(&Interface);
  StoryCast::Set(cast, "Two_cast");
  // Index 1 is French, the second language of the sources. The cast is not set again after the
  // switch back to 0 below, so names are looked up in the current language at each call.
  FictionLanguage::SetIndex(1);
  EXPECT_EQ(SpeakerName("Cop"), "la gardienne");
  EXPECT_EQ(StoryCast::PlayerName(1), "le marin");
  EXPECT_EQ(StoryCast::CharacterName(0), "Maud") << "one name for every language";
  // The name is split after the UTF-8 bytes of É because a hex escape takes every hex digit that
  // follows, and the d of "douard" is one.
  EXPECT_EQ(StoryCast::CharacterName(1),
            "\xC3\x89"
            "douard");
  // Players count from 0, so with two of them index 2 is the first one past the end and has no
  // name.
  EXPECT_EQ(StoryCast::PlayerName(2), std::nullopt);
  FictionLanguage::SetIndex(0);
  EXPECT_EQ(SpeakerName("Cop"), "the keeper");
  EXPECT_EQ(SpeakerName("Radio"), "the radio") << "the interface texts name the rest";
  // Setting an unreadable cast also drops the one before it: Cop had a name until now, and
  // Interface does not know that skin.
  StoryCast::Set("<NotACast/>", "broken");
  EXPECT_EQ(SpeakerName("Cop"), std::nullopt) << "an unreadable cast names nobody";
  StoryCast::Clear();
  SetInterfaceSpeakerNames(nullptr);
}

// The terminal says whom the player plays, names the speakers and fills {name:N} from the cast.
TEST(CommandsTest, TheTerminalNamesTheStorysOwnPeople) {
  TempDir dir;
  WriteFile(dir / "pier.yaml", "file: Sea/Pier\nplayers: 2\nlanguages: [English, French]\n" + kCast +
                                   "objects:\n"
                                   "  - {id: s, type: node, tags: [Start], children: [q]}\n"
                                   "  - {id: q, skin: Lantern, text: \"Evening, {name:2}.\", children: [a]}\n"
                                   "  - {id: a, input: true, players: [0], skin: Cop, text: \"Evening.\", effects: "
                                   "[{effect: LaunchEnding}]}\n");
  const std::string tool = (std::filesystem::path(QM_BINARY_DIR) / "tools/story/quillmark-story").string();
  // The whole session is typed in advance as five lines: an empty one, 1, two empty ones and n.
  // The doubled backslashes leave the line breaks for the shell's printf to make. A pipeline ends
  // with the status of its last command, so the status checked below is that of the tool.
  const std::string command = "printf '\\n1\\n\\n\\nn\\n' | '" + tool +
                              "' play --ui terminal --pace tap --resources '" + QM_BINARY_DIR +
                              "/resources' --data-dir '" + (dir / "data").string() + "' '" +
                              (dir / "pier.yaml").string() + "' >'" + (dir / "out").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Testing::ReadFile(dir / "out");
  const std::string out = Testing::ReadFile(dir / "out");
  EXPECT_NE(out.find("You are the keeper."), std::string::npos) << out;
  // The cast writes "the harbour master"; above a line of speech the name starts with a capital.
  EXPECT_NE(out.find("The harbour master\n"), std::string::npos) << "the speaker above the line\n" << out;
  // {name:2} counts players from 1, unlike StoryCast::PlayerName, and gives the character Ned
  // rather than "the sailor".
  EXPECT_NE(out.find("Evening, Ned."), std::string::npos) << "the sailor's character by default\n" << out;
}

// Counts the occurrences of a text.
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  // The search goes on one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// play --watch in the terminal, as an author runs it: the game waits on an offered line, the source
// is saved with a new button, and the same prompt comes back with it, without restarting by hand; a
// save with a fault keeps the game going; q ends the game and the tool with it.
TEST(CommandsTest, PlayWatchShowsEachSavedEditWhileTheGameRuns) {
  TempDir dir;
  const auto source = [](const std::string& button, const std::string& sound) {
    return Testing::Header("Mine/Watch") +
           "  - {id: s, type: node, tags: [Start], children: [q], effects: [{effect: PlaySound, sound: " + sound +
           "}]}\n"
           "  - {id: q, input: true, players: [0], skin: Cop, text: \"Ready?\", button: \"" +
           button +
           "\", children: [a]}\n"
           "  - {id: a, input: true, players: [1], skin: Recruit, text: \"Aye.\", effects: [{effect: "
           "LaunchEnding}]}\n";
  };
  WriteFile(dir / "watch.yaml", source("First button", "siren"));
  const std::filesystem::path in = dir / "in", out = dir / "out";
  // A named pipe lets the test type while the game runs and answer what it has just shown, which
  // input prepared in advance could not do.
  ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
  const std::string tool = (std::filesystem::path(QM_BINARY_DIR) / "tools/story/quillmark-story").string();
  // The parentheses and the & put the tool and the echo after it in the background, so std::system
  // returns while the game still runs. The echo then appends the tool's exit status to the same
  // output file, which is how the test learns of the end.
  const std::string command = "('" + tool + "' play --watch --ui terminal --pace tap --resources '" + QM_BINARY_DIR +
                              "/resources' '" + (dir / "watch.yaml").string() + "' <'" + in.string() + "' >'" +
                              out.string() + "' 2>&1; echo \"EXITED $?\" >>'" + out.string() + "') &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Opening either end of a named pipe waits for the other, so the reader has to be started first.
  // The stream stays open to the end of the test, since closing it would give the game an end of
  // input.
  std::ofstream typed(in);  // opens once the tool's shell reads the pipe
  // Taps every "[Enter]" the game shows until the output holds `wanted` `times` times.
  size_t tapped = 0;
  // The output file is read from its beginning each time, so text from earlier steps counts as
  // well; a wait has to name something that has not appeared before. The number of taps is kept
  // outside, so each prompt is answered once over all calls.
  const auto until = [&](const std::string& wanted, size_t times = 1) {
    // 1200 tries with pauses of 50 ms wait for about a minute before giving up.
    for (int tries = 0; tries < 1200; ++tries) {
      const std::string now = Testing::ReadFile(out);
      // Checked before tapping, so that no Enter is sent once the wanted text is there and the
      // game stays at that prompt.
      if (Count(now, wanted) >= times) return true;
      for (; tapped < Count(now, "[Enter]"); ++tapped) typed << "\n" << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(until("1) First button")) << Testing::ReadFile(out);
  WriteFile(dir / "watch.yaml", source("Edited button", "siren"));
  ASSERT_TRUE(until("1) Edited button")) << Testing::ReadFile(out);
  // The fault is the sound, not the button. The new button text serves as a marker: if it ever
  // appeared, the faulty source would have reached the game.
  WriteFile(dir / "watch.yaml", source("Never shown", "foghorn"));
  ASSERT_TRUE(until("the game goes on with the story as it was")) << Testing::ReadFile(out);
  EXPECT_NE(Testing::ReadFile(out).find("sound 'foghorn' is not one of the game's sounds"), std::string::npos);
  typed << "q\n" << std::flush;
  ASSERT_TRUE(until("EXITED 0")) << Testing::ReadFile(out);
  // Checked after the exit, when the output is complete and the text can no longer turn up late.
  EXPECT_EQ(Testing::ReadFile(out).find("Never shown"), std::string::npos);
}

// Without --resources, names are checked against the game's root found above the sources; a folder
// that only received story files is no such root, and the summary says the names went unchecked.
TEST(CommandsTest, TheResourceRootIsFoundAboveTheSources) {
  TempDir dir;
  const std::string story = Testing::Header("Mine/Found") +
                            "  - {id: s, type: node, tags: [Start], effects: [{effect: PlaySound, sound: foghorn}, "
                            "{effect: LaunchEnding}]}\n";
  WriteFile(dir / "project/stories/deep/found.yaml", story);
  // This folder is named resources and has story files in it, but none of the game's own, so it
  // must not be taken for the root.
  WriteFile(dir / "project/resources/Files/Other/Other_0.bytes", "");
  Outcome unchecked = RunTool({"lint", (dir / "project/stories/deep/found.yaml").string()});
  // The unknown sound passes here, since there is nothing to check it against; the note about that
  // goes to the normal output and leaves the status at 0.
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
  EXPECT_NE(unchecked.out.find("were not checked: no resource root"), std::string::npos) << unchecked.out;

  // Now a real root exists under build, while project/resources is still there and must be passed
  // over. Its one sound is siren, so the unchanged story fails on foghorn.
  WriteFile(dir / "project/build/resources/Settings.bytes", "");
  WriteFile(dir / "project/build/resources/Sounds/siren.wav", "");
  std::filesystem::create_directories(dir / "project/build/resources/templates");
  Outcome checked = RunTool({"lint", (dir / "project/stories/deep/found.yaml").string()});
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.err.find("sound 'foghorn' is not one of the game's sounds (Sounds/ in "), std::string::npos)
      << checked.err;
  // The message is checked in two pieces because the path between them begins with the temporary
  // directory, which differs from run to run.
  EXPECT_NE(checked.err.find("project/build/resources)"), std::string::npos) << checked.err;
  EXPECT_EQ(checked.out.find("not checked"), std::string::npos) << checked.out;
}

}  // namespace
}  // namespace Quillmark::StoryTool
