// Editing a story keeps the index of every object that is still there, so saves survive edits.
#include <gtest/gtest.h>

#include <map>

#include "ToolTestSupport.h"
#include "engine/story/Node.h"
#include "engine/story/Story.h"
#include "tools/story/CompiledStorySource.h"
#include "tools/story/Compiler.h"
#include "tools/story/IndexLock.h"
#include "tools/story/MoveNextRunner.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::ReadFile;
using Testing::TempDir;
using Testing::WriteFile;

// Maps each id in the lock to its position in the list, which is the object's index. Empty entries
// are skipped, so an index without an id has no key here. EXPECT_TRUE does not end the function,
// hence the extra test of lock in the loop: an unreadable lock records a failure and gives an
// empty map.
std::map<std::string, int> IndicesOf(const std::filesystem::path& lockPath) {
  Diagnostics diagnostics;
  std::optional<IndexLock> lock = IndexLock::Read(lockPath.string(), diagnostics);
  EXPECT_TRUE(lock) << diagnostics.ToString();
  std::map<std::string, int> indices;
  for (size_t i = 0; lock && i < lock->ids().size(); ++i) {
    if (!lock->ids()[i].empty()) indices[lock->ids()[i]] = static_cast<int>(i);
  }
  return indices;
}

// ASSERT_TRUE returns from this helper only, so the calling test runs on after a failed compile.
void CompileOrFail(const std::filesystem::path& source, const std::filesystem::path& root) {
  Diagnostics diagnostics;
  CompileOptions options;
  options.root = root;
  ASSERT_TRUE(Compiler::CompileFile(source.string(), options, diagnostics)) << diagnostics.ToString();
}

// Removes one object's block and every mention of it as a child.
std::string WithoutObject(std::string text, const std::string& id) {
  // The newline after the id keeps a longer id with the same beginning from matching. The block
  // ends at the newline before the next "  - id: ", and the + 1 removes that newline too. The
  // object must be written in this block form, since an id that is not found makes erase throw.
  const size_t start = text.find("  - id: " + id + "\n");
  const size_t end = text.find("\n  - id: ", start + 1);
  text.erase(start, end - start + 1);
  // The three patterns cover the last, a middle and the first child. With x removed, [a, x]
  // becomes [a], [a, x, b] becomes [a, b] and [x, b] becomes [b]. A list holding x alone matches
  // none of them and stays as it is.
  for (const std::string& mention : {", " + id + "]", ", " + id + ",", "[" + id + ", "}) {
    for (size_t at; (at = text.find(mention)) != std::string::npos;) {
      text.replace(at, mention.size(), mention.front() == '[' ? "[" : mention.back() == ']' ? "]" : ",");
    }
  }
  return text;
}

// Inserting at the top moves every old object down two places in the source, so indices taken from
// source order would all change.
std::string WithNewObjectsFirst(std::string text) {
  const std::string marker = "objects:\n";
  text.insert(text.find(marker) + marker.size(),
              "  - {id: added_first, type: node, children: [intro]}\n  - {id: added_second, text: New line}\n");
  return text;
}

// Each test edits its own copy of the demo source, with the lock beside it under the same name
// plus ".lock".
class StoryEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PersistentDataFolder::SetRoot(m_dir / "tmp");
    m_source = m_dir / "night.story.yaml";
    WriteFile(m_source, ReadFile(Testing::DemoDir() / "night.story.yaml"));
    WriteFile(m_dir / "night.story.yaml.lock", ReadFile(Testing::DemoDir() / "night.story.yaml.lock"));
  }

  TempDir m_dir;
  std::filesystem::path m_source;
};

TEST_F(StoryEditTest, InsertingAndDeletingObjectsKeepsEveryOtherIndex) {
  CompileOrFail(m_source, m_dir / "before");
  const std::map<std::string, int> before = IndicesOf(m_dir / "night.story.yaml.lock");

  // The second compile works on the same source path and lock as the first; only the output folder
  // differs, so the lock carries the indices from one to the other.
  WriteFile(m_source, WithNewObjectsFirst(WithoutObject(ReadFile(m_source), "cop_radio_3")));
  CompileOrFail(m_source, m_dir / "after");
  const std::map<std::string, int> after = IndicesOf(m_dir / "night.story.yaml.lock");

  for (const auto& [id, index] : before) {
    if (id == "cop_radio_3") {
      EXPECT_FALSE(after.count(id));
    } else {
      EXPECT_EQ(after.at(id), index) << id;
    }
  }
  // The map's size equals the number of slots only while the first lock has no empty entries. With
  // N old ids the new objects get N and N + 1, and the story holds N + 2 objects, the hole
  // included.
  const int slots = static_cast<int>(before.size());
  EXPECT_EQ(after.at("added_first"), slots) << "new objects take new indices after the old ones";
  EXPECT_EQ(after.at("added_second"), slots + 1);

  IStory::ObjectList objects = StoryFiles(m_dir / "after", SerializationMode::Protobuf).ReadObjects("Demo/Night", 0);
  ASSERT_EQ(objects.size(), static_cast<size_t>(slots + 2));
  const IFictionObject& hole = *objects[static_cast<size_t>(before.at("cop_radio_3"))];
  EXPECT_EQ(hole.TypeName(), "Node") << "a removed object's index holds an inert node";
  EXPECT_TRUE(hole.children().empty());
  EXPECT_TRUE(hole.hashedTags().empty());
  EXPECT_TRUE(hole.effects().empty());
}

TEST_F(StoryEditTest, FrozenLockRefusesAnEditedSource) {
  // The copied lock describes the unedited source, so the two added objects are enough to make it
  // differ.
  WriteFile(m_source, WithNewObjectsFirst(ReadFile(m_source)));
  Diagnostics diagnostics;
  CompileOptions options;
  options.root = m_dir / "out";
  options.lock = LockPolicy::Frozen;
  EXPECT_FALSE(Compiler::CompileFile(m_source.string(), options, diagnostics));
  EXPECT_NE(diagnostics.ToString().find("index lock does not match"), std::string::npos) << diagnostics.ToString();
}

// Plays the named objects in order (each must be on offer), then returns the story's saved form.
class Player {
 public:
  explicit Player(StoryFileSource& source) : m_runner(), m_story("Demo/Night", 4, false, source) {
    m_story.SetLoadFilesAsync(false);
  }

  // Runs the story one step and names the objects it offers, in the order offered. The pointers
  // are kept in m_offered for Choose, and a run without a result gives an empty list. An object
  // not found in the story has index -1, which becomes a huge size_t and makes at() throw.
  std::vector<std::string> Offered(const std::vector<std::string>& ids) {
    MoveNextResult result;
    m_runner.Run(m_story, result);
    std::vector<std::string> offered;
    for (IFictionObject* object : result.result.value_or(std::vector<IFictionObject*>{})) {
      offered.push_back(ids.at(static_cast<size_t>(IndexIn(object))));
    }
    m_offered = result.result.value_or(std::vector<IFictionObject*>{});
    return offered;
  }

  // Calls Offered first, so the choice is made from the current offer and not from an earlier one.
  void Choose(const std::string& id, const std::vector<std::string>& ids) {
    Offered(ids);
    for (IFictionObject* object : m_offered) {
      if (ids.at(static_cast<size_t>(IndexIn(object))) == id) {
        m_story.Select(object);
        return;
      }
    }
    FAIL() << id << " is not on offer";
  }

  Story& story() { return m_story; }

 private:
  // Compares addresses, not contents. The position found serves as the lock index, which is why it
  // can look up a name in ids.
  int IndexIn(const IFictionObject* object) const {
    const auto& all = m_story.fictionObjects();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].get() == object) return static_cast<int>(i);
    }
    return -1;
  }

  MoveNextRunner m_runner;
  Story m_story;
  // Pointers to objects the story owns, replaced by each call of Offered.
  std::vector<IFictionObject*> m_offered;
};

// Keeps empty entries, unlike IndicesOf, so that a position in the result is still an object's
// index.
std::vector<std::string> IdsByIndex(const std::filesystem::path& lockPath) {
  Diagnostics diagnostics;
  return IndexLock::Read(lockPath.string(), diagnostics)->ids();
}

TEST_F(StoryEditTest, ASaveMadeBeforeTheEditResumesAfterIt) {
  CompileOrFail(m_source, m_dir / "res");
  std::vector<std::string> ids = IdsByIndex(m_dir / "night.story.yaml.lock");
  CompiledStorySource files(StoryFiles(m_dir / "res", SerializationMode::Protobuf));

  StoryRecord saved;
  std::vector<std::string> offeredBefore;
  {
    Player player(files);
    for (const char* id : {"start", "intro", "cop_wake_1", "rec_wake_1", "brief", "cop_brief_1", "rec_split_1",
                           "radio_chatter", "cop_radio_2", "rec_radio_3"}) {
      player.Choose(id, ids);
    }
    // The save comes before the call of Offered, which runs the story again; the record thus holds
    // the state right after the last choice.
    saved = player.story().Save();
    offeredBefore = player.Offered(ids);
  }
  ASSERT_FALSE(offeredBefore.empty());

  WriteFile(m_source, WithNewObjectsFirst(WithoutObject(ReadFile(m_source), "cop_radio_3")));
  CompileOrFail(m_source, m_dir / "res");
  // The names must be read again: the new objects have indices past the end of the old list, and
  // at() would throw for them.
  ids = IdsByIndex(m_dir / "night.story.yaml.lock");

  Story restored(saved, files);
  restored.SetLoadFilesAsync(false);
  ASSERT_NE(restored.currentObject(), nullptr);
  // saved.current was recorded before the edit but is looked up in the new list, so this fails if
  // the edit moved rec_radio_3 to another index.
  EXPECT_EQ(ids.at(static_cast<size_t>(saved.current)), "rec_radio_3");
  MoveNextResult result;
  MoveNextRunner().Run(restored, result);
  std::vector<std::string> offeredAfter;
  for (IFictionObject* object : *result.result) {
    for (size_t i = 0; i < restored.fictionObjects().size(); ++i) {
      if (restored.fictionObjects()[i].get() == object) offeredAfter.push_back(ids.at(i));
    }
  }
  EXPECT_EQ(offeredAfter, offeredBefore);
}

}  // namespace
}  // namespace Quillmark::StoryTool
