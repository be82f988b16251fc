// The story reader's fast YAML tree must read every source as yaml-cpp does: same kinds, texts,
// tags, places and key order, and the same faults.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/story/YamlTree.h"

namespace {

namespace fast = Quillmark::StoryTool::YamlTree;

// Two overloads with the same tests let the one Describe template serve both trees. Whatever is
// neither null, scalar nor sequence is called a map.
std::string Kind(const YAML::Node& node) {
  if (node.IsNull()) return "null";
  if (node.IsScalar()) return "scalar";
  if (node.IsSequence()) return "sequence";
  return "map";
}

std::string Kind(const fast::Node& node) {
  if (node.IsNull()) return "null";
  if (node.IsScalar()) return "scalar";
  if (node.IsSequence()) return "sequence";
  return "map";
}

// The whole tree as one text: kind, tag, place and text of every node, in order.
template <class Node>
void Describe(const Node& node, std::ostringstream& out, int depth) {
  // The size is printed for nulls and scalars too, so the two readers must also agree on the size
  // of a node without children.
  const std::string kind = Kind(node);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << kind << " tag=" << node.Tag();
  out << " at " << node.Mark().line << ":" << node.Mark().column;
  if (kind == "scalar") out << " '" << node.Scalar() << "'";
  out << " size=" << node.size() << "\n";
  if (kind == "sequence") {
    // Iterating yaml-cpp yields a value that is both a node and a key/value pair. Converting it
    // picks the node, so the recursion goes on with the same Node type.
    for (const auto& item : node) Describe(Node(item), out, depth + 1);
  } else if (kind == "map") {
    for (const auto& entry : node) {
      // A value sits one step deeper than its key: for "a: 1" the map is at the margin, the key
      // after two spaces and the value after four. Keys are visited in the order the reader gives
      // them, so a difference in order shows up as well.
      Describe(entry.first, out, depth + 1);
      Describe(entry.second, out, depth + 2);
    }
  }
}

template <class Node>
std::string Describe(const Node& node) {
  std::ostringstream out;
  Describe(node, out, 0);
  return out.str();
}

// Compares the two descriptions as text, so a failure prints both trees and the differing node can
// be read off. The name given as what tells which case or file it was.
void ExpectSameTree(const std::string& text, const std::string& what) {
  EXPECT_EQ(Describe(fast::Load(text)), Describe(YAML::Load(text))) << what;
}

TEST(YamlTree, ReadsTheShapesOfASourceAsYamlCpp) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"plain, quoted and block texts",
       "a: plain words\nb: 'single ''quoted'''\nc: \"double \\t escaped\"\nd: |\n  kept\n  lines\ne: >\n  folded\n  "
       "lines\n"},
      {"null forms and empty values", "a: ~\nb: null\nc: Null\nd: NULL\ne:\nf: ''\ng: \"\"\nh:\n  - \n  - x\nlast:\n"},
      {"tags on texts and on empty values", "tags:\n  - !met\n  - '!met'\n  - !!str 12\n  - plain\n"},
      {"a key written twice stays twice", "id: one\nid: two\n"},
      {"flow collections", "players: [0, 1]\nmap: {a: 1, b: [x, y]}\nempty: []\nnone: {}\n"},
      {"nested lists of maps",
       "objects:\n  - id: a\n    text: Hello\n    children: [b]\n  - id: b\n    text:\n      English: Bye\n      "
       "French: Salut\n"},
      {"comments and document markers", "# heading\n---\nfile: Demo/Night  # trailing\nplayers: 2\n...\n"},
      {"anchors and aliases", "base: &shared {x: 1}\nother: *shared\nlist: [&t one, *t]\n"},
      {"multi-line plain text", "text: first line\n  goes on here\n"},
      {"a scalar document", "just text\n"},
      {"an empty document", ""},
      {"places after texts of several bytes a character", "a: [lumière, été]\nb: 'ça'\nc:\n"},
      {"numbers, booleans and odd texts", "n: 007\nb: yes\nc: 'no'\nd: 1e3\ne: -0\nf: \"\\u00e9t\\u00e9\"\n"},
      {"only the first document", "a: 1\n---\nb: 2\n"},
  };
  for (const auto& c : cases) ExpectSameTree(c.text, c.name);
}

TEST(YamlTree, ReadsTheShippedSourcesAsYamlCpp) {
  // Counted so that the test fails when the walk finds no source at all, rather than passing
  // without having compared anything.
  int files = 0;
  for (const char* folder : {"/content", "/tests"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QM_SOURCE_DIR) + folder)) {
      if (entry.path().extension() != ".yaml") continue;
      // Binary mode hands both readers the bytes as they are on disk, line endings included.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ExpectSameTree(text.str(), entry.path().string());
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

TEST(YamlTree, AMalformedTextFailsAsInYamlCpp) {
  for (const char* text : {"a: [1, 2\n", "a: 'open\n", "a:\n\t- b\n", "a: b: c\n", "- a\nb: c\n", "a: *nowhere\n"}) {
    // An empty string stands for "nothing was thrown", so the comparison also fails when just one
    // of the readers accepts the text.
    std::string expected;
    try {
      YAML::Load(text);
    } catch (const YAML::Exception& fault) {
      // The what() of a yaml-cpp exception holds the line and column along with the message, so
      // the place of the fault is compared too.
      expected = fault.what();
    }
    std::string got;
    try {
      fast::Load(text);
    } catch (const YAML::Exception& fault) {
      got = fault.what();
    }
    EXPECT_EQ(got, expected) << text;
  }
}

TEST(YamlTree, AnswersAsAConstantYamlCppNode) {
  // The look-up itself does not throw for a missing key. It gives an undefined node that tests
  // false, and the exception comes when that node is asked for its kind.
  const fast::Node root = fast::Load("name: x\nlist: [a, b]\n");
  EXPECT_FALSE(root["missing"]) << "a missing key is undefined";
  EXPECT_THROW(root["missing"].IsScalar(), YAML::InvalidNode);
  EXPECT_THROW(root["name"]["sub"], YAML::BadSubscript) << "a text has no keys";
  EXPECT_FALSE(root["list"]["0"]) << "a list has no text keys";
  EXPECT_EQ(root["list"].size(), 2u);
  // A node made without a text is a null with no place, which is not the same as the undefined
  // node a missing key gives.
  EXPECT_TRUE(fast::Node().IsNull());
  EXPECT_TRUE(fast::Node().Mark().is_null());
  int items = 0;
  for (const auto& item : root["name"]) {
    (void)item;
    ++items;
  }
  EXPECT_EQ(items, 0) << "a text has nothing to iterate";
}

}  // namespace
