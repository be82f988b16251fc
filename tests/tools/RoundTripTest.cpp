// Compiling, decompiling and compiling again gives the same story files, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>

#include "ToolTestSupport.h"
#include "tools/story/Commands.h"
#include "tools/story/Compiler.h"
#include "tools/story/StoryGenerator.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::ReadFile;
using Testing::TempDir;
using Testing::WriteFile;

// Runs a command inside the test process, with args[0] as the command's name. Anything written to
// the error stream fails the test, even when the status is 0. The normal output is handed back
// only if the caller passes a string for it.
int RunTool(std::vector<std::string> args, std::string* output = nullptr) {
  std::ostringstream out, err;
  int status = RunCommand(args, out, err);
  if (output) *output = out.str();
  EXPECT_EQ(err.str(), "") << "quillmark-story " << args[0];
  return status;
}

// Walks the tree under a and looks for the same relative path under b. A missing file ends the
// comparison at once, while a differing file is recorded and the walk goes on.
void ExpectSameFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
  size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path other = b / std::filesystem::relative(entry.path(), a);
    ASSERT_TRUE(std::filesystem::exists(other)) << other;
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both files' contents on a
    // difference.
    EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(other)) << entry.path().filename() << " differs";
    ++compared;
  }
  // An empty folder would pass the loop without comparing anything, so at least two files are
  // required.
  EXPECT_GT(compared, 1u);
}

struct Story {
  const char* name;
  const char* file;
};

class DemoRoundTripTest : public ::testing::TestWithParam<Story> {};

TEST_P(DemoRoundTripTest, DecompiledSourceCompilesToTheSameBytes) {
  const Story& story = GetParam();
  TempDir dir;
  const std::string name = std::string(story.name) + ".story.yaml";
  WriteFile(dir / name, ReadFile(Testing::DemoDir() / name));
  WriteFile(dir / (name + ".lock"), ReadFile(Testing::DemoDir() / (name + ".lock")));
  // Frozen: the committed lock must already describe the committed source.
  ASSERT_EQ(RunTool({"compile", "--quiet", "--frozen-lock", "--out", (dir / "first").string(), (dir / name).string()}),
            0);

  std::string decompiled;
  ASSERT_EQ(RunTool({"decompile", "--root", (dir / "first").string(), "--lock", (dir / (name + ".lock")).string(),
                     story.file},
                    &decompiled),
            0);
  EXPECT_NE(decompiled.find("id: start"), std::string::npos) << "ids come back from the lock";
  WriteFile(dir / "again" / name, decompiled);
  WriteFile(dir / "again" / (name + ".lock"), ReadFile(dir / (name + ".lock")));
  ASSERT_EQ(RunTool({"compile", "--quiet", "--frozen-lock", "--out", (dir / "second").string(),
                     (dir / "again" / name).string()}),
            0);
  ExpectSameFiles(dir / "first", dir / "second");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoRoundTripTest,
                         ::testing::Values(Story{"night", "Demo/Night"}, Story{"dawn", "Demo/Dawn"},
                                           Story{"rooftop", "Kinematics/Rooftop"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(GeneratedRoundTripTest, EveryEffectAndFieldSurvivesWithoutALock) {
  TempDir dir;
  WriteFile(dir / "gen.yaml", StoryGenerator::Source({2000, 7, "Generated/Story"}));
  ASSERT_EQ(
      RunTool({"compile", "--quiet", "--no-lock", "--out", (dir / "first").string(), (dir / "gen.yaml").string()}), 0);
  std::string decompiled;
  ASSERT_EQ(RunTool({"decompile", "--root", (dir / "first").string(), "--languages", "English,French,German",
                     "Generated/Story"},
                    &decompiled),
            0);
  EXPECT_NE(decompiled.find("#"), std::string::npos) << "names without a lock are written as hashes";
  WriteFile(dir / "again.yaml", decompiled);
  ASSERT_EQ(
      RunTool({"compile", "--quiet", "--no-lock", "--out", (dir / "second").string(), (dir / "again.yaml").string()}),
      0);
  ExpectSameFiles(dir / "first", dir / "second");
}

TEST(ProtocDecodeTest, CompiledFilesReadWithTheSchemas) {
  // Held as a string so that an empty QM_PROTOC can be tested; the test is skipped then, and also
  // when the path does not exist.
  const std::string protoc = QM_PROTOC;
  if (protoc.empty() || !std::filesystem::exists(protoc)) GTEST_SKIP() << "protoc not found";
  TempDir dir;
  WriteFile(dir / "s.yaml", Testing::Header("T/S") + R"(  - {id: start, type: node, tags: [Start], children: [a]}
  - id: a
    input: true
    players: [1]
    counters: ["trust >= 3"]
    text: {English: "Gold {counter:gold}", French: "Or {counter:gold}"}
    recipient: 0
    effects: [{effect: ChangeMusic, music: rain, mode: Interlude}, {effect: LaunchEnding}]
)");
  ASSERT_EQ(RunTool({"compile", "--quiet", "--no-lock", "--out", (dir / "res").string(), (dir / "s.yaml").string()}),
            0);
  // The path in the output folder follows the story path: T/S gives Files/T/S/S_0.bytes. The shell
  // feeds that file to protoc and sends the decoded text to decoded.txt.
  const std::string command = protoc + " --decode qm.story.FictionObjectsContainer -I " +
                              (Testing::SourceDir() / "src/formats/proto").string() + " story.proto < " +
                              (dir / "res/Files/T/S/S_0.bytes").string() + " > " + (dir / "decoded.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string decoded = ReadFile(dir / "decoded.txt");
  // Some values change on the way into the file. The condition >= is stored as the character ≥,
  // which is 8805; players [1] becomes the mask 2, with bit 1 set; recipient 0 is expected as 1.
  // The mask entry also contains a line break and four spaces, so it depends on how deep protoc
  // nests the message.
  for (const char* field :
       {"hashedTags", "isPlayerInput: true", "customPunchline", "m_hasDynamicText: true", "recipient: 1",
        "symbol: 8805", "changeMusic", "mode: Interlude", "launchEnding", "mask {\n    value: 2"}) {
    EXPECT_NE(decoded.find(field), std::string::npos) << field << " in\n" << decoded;
  }
}

}  // namespace
}  // namespace Quillmark::StoryTool
