#include <gtest/gtest.h>

#include <sstream>

#include "engine/texts/PluralForms.h"
#include "platform/Hash.h"
#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

// Compiled text names a placeholder's kind by the decimal hash of its name, so expected texts are
// built with the same hash.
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
  // The false says that the text holds no placeholders, so the angle brackets stay as they are and
  // only the braces are doubled again.
  EXPECT_EQ(TextMarkup::Decompile(out.text, false), "A {{brace}} and <b>bold</b>");
}

TEST(TextMarkupTest, DecompileGivesBackWhatCompiles) {
  for (const std::string source : {"Score {counter:score}!", "{name:1} and {name:2}", "{coded:a}{coded:b}",
                                   "x {{y}} {counter:z}", "two:{#123:a:b}"}) {
    CompiledText out = TextMarkup::Compile(source);
    EXPECT_EQ(TextMarkup::Decompile(out.text, out.dynamic), source);
  }
}

// The form shown for a value, as the engine resolves the compiled placeholder.
std::string Shown(const std::string& source, const std::string& language, int32_t value) {
  // The source must be a single placeholder, because the text is cut from the first blank to the
  // last '>'. From "g =0:none 0,1:one%20coin *:#%20coins" the first word is the counter and the
  // other three are forms. Splitting at blanks works because blanks inside a form are stored as
  // %20.
  const std::string text = TextMarkup::Compile(source, language).text;
  std::istringstream pieces(text.substr(text.find(' ') + 1, text.rfind('>') - text.find(' ') - 1));
  std::vector<std::string> forms;
  std::string counter;
  pieces >> counter;
  for (std::string form; pieces >> form;) forms.push_back(form);
  return PluralForm(value, forms).value_or("(none)");
}

TEST(TextMarkupTest, PluralFormsFollowTheLanguage) {
  const std::string english = "{counter:v|one voucher|# vouchers}";
  const std::string french = "{counter:v|# bon|# bons}";
  const std::string exact = "{counter:v|=0 no voucher|=-1 a debt|one voucher|# vouchers}";
  struct Case {
    const std::string& source;
    const char* language;
    int32_t value;
    const char* shown;
  };
  // Zero takes the plural in English but the singular in French, and an unknown language follows
  // the English rule. A form for an exact value wins over the plural forms, as 0 and -1 show.
  for (const Case& c : std::vector<Case>{{english, "English", 1, "one voucher"},
                                         {english, "English", 0, "0 vouchers"},
                                         {english, "English", 2, "2 vouchers"},
                                         {french, "French", 0, "0 bon"},
                                         {french, "French", 1, "1 bon"},
                                         {french, "French", 3, "3 bons"},
                                         {english, "Klingon", 1, "one voucher"},
                                         {exact, "English", 0, "no voucher"},
                                         {exact, "English", -1, "a debt"},
                                         {exact, "French", 1, "one voucher"},
                                         {exact, "English", 7, "7 vouchers"}}) {
    EXPECT_EQ(Shown(c.source, c.language, c.value), c.shown) << c.source << " " << c.language << " " << c.value;
  }
  // The forms are the counter's: translations compare as the counter alone.
  EXPECT_EQ(TextMarkup::PlaceholderSet(english), TextMarkup::PlaceholderSet(french));
  for (const char* language : {"English", "French"}) {
    for (const std::string& source : {english, french, exact, std::string("{counter:v|=2 a pair  of them|x%y|<#>}")}) {
      CompiledText out = TextMarkup::Compile(source, language);
      EXPECT_EQ(TextMarkup::Decompile(out.text, out.dynamic), source) << language;
    }
  }
}

TEST(TextMarkupTest, RejectsWhatTheEngineWouldMisread) {
  // A literal "<12 " looks like the start of a compiled placeholder, so it is refused in a text
  // that also has a real one.
  for (const std::string broken : {"{gold:1}", "{counter}", "{counter:}", "open {counter:x", "close }", "{name:two}",
                                   "{counter:a b}", "<12 literal> with {counter:x}", "{counter:v|one}",
                                   "{counter:v|a|b|c}", "{name:1|a|b}", "{counter:v|a|=0 b|c}"}) {
    EXPECT_THROW(TextMarkup::Compile(broken), std::invalid_argument) << broken;
  }
}

// Authors read these messages: each names the fault and the character where its placeholder starts.
TEST(TextMarkupTest, FaultsNameWhatAndWhere) {
  // Characters count from 1 in the source as written, so an escaped brace counts as two: in "a {{
  // b }} close }" the stray brace is character 17.
  const std::pair<std::string, std::string> cases[] = {
      {"ab {gold:1}", "unknown placeholder kind 'gold' at character 4 (use counter, coded or name)"},
      {"x {counter}", "placeholder '{counter}' at character 3 has no parameter"},
      {"0123456789 {coded:}", "placeholder '{coded:}' at character 12 has no parameter"},
      {"open {counter:x", "'{' at character 6 opens a placeholder that is never closed (write '{{' for a brace)"},
      {"a {{ b }} close }", "'}' at character 17 closes nothing (write '}}' for a brace)"},
      {"..{name:two}", "{name:two} at character 3 needs a player number (1 for the first player)"},
      {"{coded:a:b c}", "placeholder parameter 'b c' at character 1 may not contain a blank or '>'"},
      {"   {counter:v|one}",
       "{counter:v|...} at character 4 gives 1 plural form(s): write two, one for 1 (also 0 in French) and one for "
       "other values, such as {counter:v|one voucher|# vouchers}"},
      {"{name:1|a|b}", "plural forms at character 1 belong to a counter: {counter:name|one ...|# ...}"},
      {"{counter:v|a|=0 b|c}",
       "the form '=0 b' at character 1 for one value comes after the plural forms: write the '=N' forms first"},
  };
  for (const auto& [source, message] : cases) {
    try {
      TextMarkup::Compile(source);
      // Reached only when compiling did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << source << " compiled";
    } catch (const std::invalid_argument& fault) {
      EXPECT_EQ(fault.what(), message) << source;
    }
  }
}

TEST(TextMarkupTest, TextAroundPlaceholdersIsKeptAsWritten) {
  const CompiledText out =
      TextMarkup::Compile("{{a}} <b> {counter:g|=0 none|one coin|# coins} {name:1}{coded:w:x} tail}}", "French");
  // French puts 0 and 1 under one form, hence "0,1:", while "*:" serves the remaining values and
  // the exact form stays in front.
  EXPECT_EQ(out.text, "{a} <b> <" + Kind("counter") + " g =0:none 0,1:one%20coin *:#%20coins> <" + Kind("name") +
                          " 1><" + Kind("coded") + " w x> tail}");
  ASSERT_EQ(out.placeholders.size(), 3u);
  EXPECT_EQ(out.placeholders[2].params, (std::vector<std::string>{"w", "x"}));
  // A '<' directly before a placeholder is kept as plain text.
  EXPECT_EQ(TextMarkup::Compile("<{counter:x}>").text, "<<" + Kind("counter") + " x>>");
}

}  // namespace
}  // namespace Quillmark::StoryTool
