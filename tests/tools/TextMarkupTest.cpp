#include <gtest/gtest.h>

#include "platform/Hash.h"
#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

// The compiled form carries the decimal hash of a placeholder's kind, so the expected strings are
// built with the engine's own hash.
std::string Kind(const char* name) { return std::to_string(Platform::StringToHash(name)); }

TEST(TextMarkupTest, CompilesPlaceholdersToTheEngineForm) {
  CompiledText out = TextMarkup::Compile("Gold: {counter:gold}, {name:2} says {coded:sun}.");
  EXPECT_TRUE(out.dynamic);
  EXPECT_EQ(out.text,
            "Gold: <" + Kind("counter") + " gold>, <" + Kind("name") + " 2> says <" + Kind("coded") + " sun>.");
  ASSERT_EQ(out.placeholders.size(), 3u);
  EXPECT_EQ(out.placeholders[1].kind, "name");
}

TEST(TextMarkupTest, PlainTextStaysStaticAndBracesEscape) {
  CompiledText out = TextMarkup::Compile("A {{brace}} and <b>bold</b>");
  EXPECT_FALSE(out.dynamic);
  EXPECT_EQ(out.text, "A {brace} and <b>bold</b>");
  // With the flag false, <b> stays literal and single braces are doubled again.
  EXPECT_EQ(TextMarkup::Decompile(out.text, false), "A {{brace}} and <b>bold</b>");
}

TEST(TextMarkupTest, DecompileGivesBackWhatCompiles) {
  for (const std::string source : {"Score {counter:score}!", "{name:1} and {name:2}", "{coded:a}{coded:b}",
                                   "x {{y}} {counter:z}", "two:{#123:a:b}"}) {
    CompiledText out = TextMarkup::Compile(source);
    EXPECT_EQ(TextMarkup::Decompile(out.text, out.dynamic), source);
  }
}

TEST(TextMarkupTest, RejectsWhatTheEngineWouldMisread) {
  // The last string holds a literal shaped like a compiled placeholder beside a real one.
  for (const std::string broken : {"{gold:1}", "{counter}", "{counter:}", "open {counter:x", "close }", "{name:two}",
                                   "{counter:a b}", "<12 literal> with {counter:x}"}) {
    EXPECT_THROW(TextMarkup::Compile(broken), std::invalid_argument) << broken;
  }
}

}  // namespace
}  // namespace Quillmark::StoryTool
