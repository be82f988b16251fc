/*
 * Tests the path of a translation: texts are extracted from a story source into a table, the table
 * is written and read as PO or CSV, and the translations are merged back. The first tests call the
 * table functions directly on a source held in memory. The last one runs the extract and merge
 * commands on real files and compares the result line by line, since a merge has to leave comments
 * and layout alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolTestSupport.h"
#include "tools/story/Commands.h"
#include "tools/story/SourceReader.h"
#include "tools/story/SourceWriter.h"
#include "tools/story/TranslationTable.h"

namespace Quillmark::StoryTool {
namespace {

// Builds a story whose three texts cover the awkward cases: quotes and a comma inside a text, a
// button written once for both languages, and an effect text with a line break and no French.
StorySource Source() {
  Diagnostics diagnostics;
  auto source =
      SourceReader::ReadText(Testing::Header("T/Tr") + R"(  - {id: start, type: node, tags: [Start], children: [a]}
  - id: a
    text: {English: "Hello, \"friend\", {name:1}", French: "Salut"}
    button: "Hi, all"
    effects:
      - {effect: AddNeutralMessage, m_text: {English: "Line one\nline two"}}
)",
                             "tr.yaml", diagnostics);
  EXPECT_TRUE(source) << diagnostics.ToString();
  return *source;
}

// The parameter is the table format, so the same round trip runs for PO and for CSV.
class TranslationTableTest : public ::testing::TestWithParam<TableFormat> {};

TEST_P(TranslationTableTest, ExtractedTextsMergeBack) {
  StorySource source = Source();
  std::vector<TranslationEntry> entries = TranslationTable::Extract(source, "English", "French");
  // Entries come in source order, with keys made of file, object id and the place of the text;
  // effects are numbered from 0, hence "effect0.m_text".
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "T/Tr|a|text");
  EXPECT_EQ(entries[0].translation, "Salut");
  EXPECT_EQ(entries[1].key, "T/Tr|a|button");
  EXPECT_EQ(entries[2].key, "T/Tr|a|effect0.m_text");
  // A language without a text gives an empty translation, not a missing entry.
  EXPECT_EQ(entries[2].translation, "");
  // The new translations hold commas, quotes, a line break and non-ASCII letters, which both
  // formats have to escape and restore.
  entries[0].translation = "Bonjour, « ami », {name:1}";
  entries[1].translation = "Salut, tous";
  entries[2].translation = "Ligne un\nligne \"deux\"";

  Diagnostics diagnostics;
  const std::string table = TranslationTable::Write(entries, GetParam(), "French");
  std::vector<TranslationEntry> read = TranslationTable::Read(table, "table", GetParam(), diagnostics);
  ASSERT_FALSE(diagnostics.HasErrors()) << diagnostics.ToString();
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].key, entries[i].key);
    EXPECT_EQ(read[i].source, entries[i].source);
    EXPECT_EQ(read[i].translation, entries[i].translation);
  }

  // Merge changes the source in place and returns one change per text it altered, here all three.
  EXPECT_EQ(TranslationTable::Merge(source, read, {"English", "French", false}, diagnostics).size(), 3u);
  const SourceObject& a = source.objects[1];
  EXPECT_EQ(*a.text.For("French"), "Bonjour, « ami », {name:1}");
  EXPECT_EQ(*a.button.For("English"), "Hi, all") << "a shared text keeps its other languages when split";
  EXPECT_EQ(*a.button.For("French"), "Salut, tous");
  EXPECT_EQ(*a.effects[0].fields.at("m_text").localized.For("French"), "Ligne un\nligne \"deux\"");

  // The merged source is written and read back with the translations.
  Diagnostics again;
  // Writing and reading the source again shows that the merged line break and quotes survive the
  // YAML form too.
  auto reread = SourceReader::ReadText(SourceWriter::Write(source), "merged.yaml", again);
  ASSERT_TRUE(reread && !again.HasErrors()) << again.ToString();
  EXPECT_EQ(*reread->objects[1].effects[0].fields.at("m_text").localized.For("French"), "Ligne un\nligne \"deux\"");
}

INSTANTIATE_TEST_SUITE_P(Formats, TranslationTableTest, ::testing::Values(TableFormat::Po, TableFormat::Csv),
                         [](const auto& test) { return test.param == TableFormat::Po ? "Po" : "Csv"; });

TEST(TranslationTableReadTest, MalformedTablesNameTheirLine) {
  Diagnostics diagnostics;
  // The faulty row is the third line of the PO text and the second of the CSV text, where a row
  // has two fields instead of three; the positions expected below follow from that.
  TranslationTable::Read("msgctxt \"k\"\nmsgid \"a\"\nbogus line\n", "t.po", TableFormat::Po, diagnostics);
  TranslationTable::Read("key,source,translation\nonly,two\n", "t.csv", TableFormat::Csv, diagnostics);
  const std::string text = diagnostics.ToString();
  EXPECT_NE(text.find("t.po:3:1: error"), std::string::npos) << text;
  EXPECT_NE(text.find("t.csv:2:1: error"), std::string::npos) << text;
}

TEST(TranslationTableReadTest, UnknownKeysOfTheFileAreWarned) {
  StorySource source = Source();
  Diagnostics diagnostics;
  // Two entries but one warning: "T/Tr|gone|text" names this story's file and an object it lacks,
  // while "Other/File|a|text" belongs to another file and is passed over, since one table may
  // serve several sources.
  std::vector<TranslationEntry> entries(2);
  entries[0].key = "T/Tr|gone|text";
  entries[1].key = "Other/File|a|text";
  for (TranslationEntry& e : entries) e.translation = "y";
  TranslationTable::Merge(source, entries, {"English", "French", false}, diagnostics);
  EXPECT_EQ(diagnostics.WarningCount(), 1u) << diagnostics.ToString();
}

}  // namespace
}  // namespace Quillmark::StoryTool

namespace Quillmark::StoryTool {
namespace {

// Lines of `after` that differ from `before`, which must have as many lines.
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
  // Walks both texts in step and collects the new version of each differing line. The newline
  // counts are compared as well, because the loop ends with the shorter text and would miss lines
  // added at the end.
  std::istringstream a(before), b(after);
  std::vector<std::string> changed;
  for (std::string x, y; std::getline(a, x) && std::getline(b, y);) {
    if (x != y) changed.push_back(y);
  }
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), std::count(after.begin(), after.end(), '\n'));
  return changed;
}

TEST(TranslationMergeTest, OneTranslatedTextIsAOneLineChangeOfACommentedSource) {
  // The source mixes flow and block maps, single and double quotes, trailing comments and a text
  // shared by both languages, so that an edit has to cope with each style.
  const std::string source = "# The harbour, for translators: keep the names.\n" + Testing::Header("T/Harbour") +
                             R"(  - {id: start, type: node, tags: [Start], children: [a, b, c]}   # the way in
  # Lines of the cop.
  - id: a
    skin: Cop
    text: {English: "Hello, {name:2}.", French: "Salut, {name:2}."}   # greeting
  - id: b
    text:
      English: 'It''s late'
      French: 'Il est tard'
  - id: c
    text: Ahoy   # the same in every language
)";
  Testing::TempDir dir;
  Testing::WriteFile(dir / "s.yaml", source);
  std::ostringstream out, err;
  ASSERT_EQ(
      RunCommand({"extract", "--lang", "French", (dir / "s.yaml").string(), "-o", (dir / "fr.po").string()}, out, err),
      0)
      << err.str();
  struct Case {
    std::string from, to, line;
  };
  // Each case replaces one piece of the extracted table and names the single source line that may
  // change. In the last one the shared "Ahoy" has to be split into a map of languages, and its
  // trailing comment stays.
  for (const Case& c : std::vector<Case>{
           {"msgstr \"Salut, {name:2}.\"", "msgstr \"Bonjour, {name:2}.\"",
            "    text: {English: \"Hello, {name:2}.\", French: \"Bonjour, {name:2}.\"}   # greeting"},
           {"msgstr \"Il est tard\"", "msgstr \"Il est \\\"tard\\\"\"", "      French: \"Il est \\\"tard\\\"\""},
           {"msgid \"Ahoy\"\nmsgstr \"\"", "msgid \"Ahoy\"\nmsgstr \"Ohé\"",
            "    text: {English: \"Ahoy\", French: \"Ohé\"}   # the same in every language"},
       }) {
    // The table is read afresh from the extracted fr.po, so the edits of earlier cases do not pile
    // up.
    std::string table = Testing::ReadFile(dir / "fr.po");
    ASSERT_NE(table.find(c.from), std::string::npos) << table;
    table.replace(table.find(c.from), c.from.size(), c.to);
    Testing::WriteFile(dir / "one.po", table);
    std::ostringstream mergeOut, mergeErr;
    // Merging into another folder leaves s.yaml as it was for the next case and for the
    // comparison.
    ASSERT_EQ(RunCommand({"merge", "--lang", "French", "--table", (dir / "one.po").string(), "--out-dir",
                          (dir / "out").string(), (dir / "s.yaml").string()},
                         mergeOut, mergeErr),
              0)
        << mergeErr.str();
    EXPECT_EQ(ChangedLines(source, Testing::ReadFile(dir / "out/s.yaml")), std::vector<std::string>{c.line});
  }
}

}  // namespace
}  // namespace Quillmark::StoryTool
