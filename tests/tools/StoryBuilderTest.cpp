#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "tools/story/Compiler.h"
#include "tools/story/SourceReader.h"
#include "tools/story/StoryBuilder.h"
#include "tools/story/StoryFiles.h"

namespace Quillmark::StoryTool {
namespace {

// Texts that differ between languages in every way the stored objects can: a placeholder in one
// language only (the dynamic flag), plural forms that each language serves its own way, a button
// in all languages at once, a message effect's text, and effects and lines with no text at all.
const char* kSource = R"(file: Test/Languages
players: 2
languages: [English, French, German]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [a, b]
    effects:
      - {effect: ActivateCounter, hash: gold, effectValue: 2}
  - id: a
    type: line
    text: {English: "You have {counter:gold|one coin|# coins}", French: "Vous avez {counter:gold|# pièce|# pièces}", German: "Gold {counter:gold}"}
    button: "Go"
    children: [b]
    effects:
      - {effect: AddNeutralMessage, m_text: {English: "Hi {name:1}", French: "Salut", German: "Hallo {name:1}"}}
      - {effect: ActivateTags, hashedTags: [met]}
  - id: b
    text: {English: "Plain", French: "Avec {name:2}", German: "Schlicht"}
    effects:
      - {effect: LaunchEnding}
)";

TEST(StoryBuilderTest, TranslatedObjectsAreTheObjectsBuiltForThatLanguage) {
  Diagnostics diagnostics;
  std::optional<StorySource> source = SourceReader::ReadText(kSource, "languages.yaml", diagnostics);
  ASSERT_TRUE(source) << diagnostics.ToString();
  ASSERT_FALSE(diagnostics.HasErrors()) << diagnostics.ToString();
  const int slots = Compiler::AssignIndices(*source, nullptr);
  const StoryBuilder builder(*source, slots);
  for (const std::string& first : source->languages) {
    IStory::ObjectList translated = builder.Build(first);
    for (const std::string& language : source->languages) {
      builder.Translate(translated, language);
      EXPECT_EQ(StoryFiles::Encode(translated, SerializationMode::Protobuf),
                StoryFiles::Encode(builder.Build(language), SerializationMode::Protobuf))
          << first << " -> " << language;
      EXPECT_EQ(StoryFiles::Encode(translated, SerializationMode::NETBinary),
                StoryFiles::Encode(builder.Build(language), SerializationMode::NETBinary))
          << first << " -> " << language;
    }
  }
}

}  // namespace
}  // namespace Quillmark::StoryTool
