/*
 * Lets engine tests run a Story over files that exist only in memory. A test registers a builder
 * under a file name, the builder assembles objects through the fluent helpers, and the fixture
 * makes a Story on that source and steps the application until a move-next delivers. An object's
 * position in its list is the index that children name. The effects either write to a log owned by
 * the test or call back into the story, which makes the outcome of a selection visible.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/effects/Effect.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/IStory.h"
#include "engine/story/Node.h"
#include "engine/story/PersistentDataFolder.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "gtest/gtest.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Application.h"

#include <unistd.h>

namespace QuillmarkTest {

using namespace Quillmark;

inline int32_t H(const char* name) { return Platform::StringToHash(name); }

// A story file source over files described in memory; each load builds fresh objects.
class MemoryStorySource final : public StoryFileSource {
 public:
  using Builder = std::function<IStory::ObjectList()>;

  // A second Add under the same name replaces the first, which lets a test loop register its next
  // case as the same file.
  void Add(const std::string& file, int16_t players, Builder builder) {
    m_files[file] = File{players, std::move(builder)};
  }
  int16_t LoadPlayers(const std::string& file) override { return Find(file).players; }
  IStory::ObjectList LoadObjects(const std::string& file, int32_t lang) override {
    // Recorded before the lookup, so a request for an unknown file shows up here even though Find
    // then throws.
    loads.push_back(file);
    languages.push_back(lang);
    return Find(file).builder();
  }

  std::vector<std::string> loads;
  std::vector<int32_t> languages;

 private:
  struct File {
    int16_t players = 1;
    Builder builder;
  };
  const File& Find(const std::string& file) const {
    const auto found = m_files.find(file);
    if (found == m_files.end()) throw std::runtime_error("File is missing : " + file);
    return found->second;
  }
  std::map<std::string, File> m_files;
};

// Fluent construction of one object of a story file in memory.
template <typename T>
class ObjectBuilder {
 public:
  ObjectBuilder() : m_obj(std::make_unique<T>()) {}
  ObjectBuilder& Tags(std::vector<Tag> tags) { return m_obj->SetHashedTags(std::move(tags)), *this; }
  // Passes a list holding Start alone; an object that needs more tags names Start in its own Tags
  // call, as {{Start, false}, {Gate, true}}, where true means the tag must be inactive.
  ObjectBuilder& Start() { return Tags({{H("Start"), false}}); }
  ObjectBuilder& Children(std::vector<int32_t> children) { return m_obj->SetChildren(std::move(children)), *this; }
  ObjectBuilder& Conditions(std::vector<Counter> counters) { return m_obj->SetCounters(std::move(counters)), *this; }
  // The default of -1 has all 32 bits set and so concerns whichever player is on turn; 0b10
  // concerns player 1 only.
  ObjectBuilder& Player(int32_t mask = -1) {
    m_obj->SetIsPlayerInput(true);
    m_obj->mask().SetValue(mask);
    return *this;
  }
  ObjectBuilder& Priority(uint8_t priority) { return m_obj->SetPriority(priority), *this; }
  ObjectBuilder& Once() { return m_obj->SetOnlyOnce(true), *this; }
  ObjectBuilder& Effects(IFictionObject::EffectList effects) { return m_obj->SetEffects(std::move(effects)), *this; }
  ObjectBuilder& Text(std::string text) {
    if constexpr (std::is_base_of_v<Punchline, T>) m_obj->SetText(std::move(text));
    return *this;
  }
  // Hands over the object and leaves the builder empty, so no setter may follow.
  std::unique_ptr<IFictionObject> Build() { return std::move(m_obj); }
  operator std::unique_ptr<IFictionObject>() { return Build(); }

 private:
  std::unique_ptr<T> m_obj;
};

inline ObjectBuilder<Node> MakeNode() { return {}; }
// Text returns an lvalue reference and the builder holds a unique_ptr, so it has to be moved out;
// a plain return would ask for a copy.
inline ObjectBuilder<Punchline> MakeLine(std::string text) {
  return std::move(ObjectBuilder<Punchline>().Text(std::move(text)));
}

// A braced list would have to copy its unique_ptrs, so a fold pushes the items one by one, left to
// right, and argument n (from 0) becomes object n.
template <typename... Items>
IStory::ObjectList Objects(Items&&... objects) {
  IStory::ObjectList list;
  (list.push_back(std::unique_ptr<IFictionObject>(std::forward<Items>(objects))), ...);
  return list;
}

// Effects that record what they did, for the traversal's tests.
class RecordingEffect final : public Effects::Effect {
 public:
  // The log is borrowed: it must outlive each effect that may play, and null will do for one that
  // never does. Clones write to the same log.
  RecordingEffect(std::vector<std::string>* log, std::string name, uint8_t delay = 0)
      : m_log(log), m_name(std::move(name)) {
    delayed = delay;
  }
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<RecordingEffect>(*this); }
  std::string_view TypeName() const override { return "RecordingEffect"; }

 protected:
  void Execute() override { m_log->push_back(m_name); }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

class LoadFileEffect final : public Effects::Effect {
 public:
  explicit LoadFileEffect(std::string file) : m_file(std::move(file)) {}
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<LoadFileEffect>(*this); }
  std::string_view TypeName() const override { return "LoadFile"; }

 protected:
  void Execute() override { story->LoadFile(m_file); }

 private:
  std::string m_file;
};

class PreventSwitchEffect final : public Effects::Effect {
 public:
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<PreventSwitchEffect>(*this); }
  std::string_view TypeName() const override { return "PreventPlayerSwitch"; }

 protected:
  void Execute() override { story->SetSwitchPlayerNextTurn(false); }
};

class ActivateTagsEffect final : public Effects::Effect {
 public:
  explicit ActivateTagsEffect(std::vector<int32_t> tags) : m_tags(std::move(tags)) {}
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<ActivateTagsEffect>(*this); }
  std::string_view TypeName() const override { return "ActivateTags"; }

 protected:
  void Execute() override { story->AddTags(m_tags, PlayersMask()); }

 private:
  std::vector<int32_t> m_tags;
};

// Points the persistent-data folders at a folder of this test, removed afterwards.
class ScopedPersistentRoot {
 public:
  // The process id keeps parallel test runs apart and the counter keeps fixtures of one process
  // apart, as in quillmark-test-4242-0; whatever an earlier process with the same id left behind
  // is deleted first.
  ScopedPersistentRoot()
      : m_root(std::filesystem::temp_directory_path() /
               ("quillmark-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    std::filesystem::remove_all(m_root);
    PersistentDataFolder::SetRoot(m_root);
  }
  // The root is reset before the folder goes. The error_code overload is used because a filesystem
  // error thrown out of a destructor would end the test process.
  ~ScopedPersistentRoot() {
    PersistentDataFolder::SetRoot(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  const std::filesystem::path& root() const { return m_root; }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_root;
};

// A small story in memory, a folder for its persistent data and a frame loop to run move-nexts.
class StoryFixture : public ::testing::Test {
 protected:
  // Runs a move-next to its end (a file switch may take frames) and returns what it offers.
  MoveNextResult Next(Story& story) {
    MoveNextResult result;
    app.StartTask(story.MoveNext(result));
    // A file switch decodes on a worker thread: frames go on until it is done (or 10 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result.result && std::chrono::steady_clock::now() < deadline) {
      app.Step();
      std::this_thread::yield();
    }
    // ASSERT macros need a function that returns void, so after a timeout the caller still
    // receives a result without a list.
    EXPECT_TRUE(result.result.has_value()) << "move-next did not finish";
    return result;
  }
  // The offered objects as their indices in the story's current file.
  static std::vector<int32_t> Ids(const MoveNextResult& result) {
    // A missing result and an empty offer both give an empty list; only the expectation in Next
    // tells them apart.
    std::vector<int32_t> ids;
    if (result.result)
      for (auto* obj : *result.result) ids.push_back(obj->GetIdx());
    return ids;
  }
  std::unique_ptr<Story> Make(const std::string& file, uint32_t maxPunchlines = 0, bool randomize = false) {
    return std::make_unique<Story>(file, maxPunchlines, randomize, source);
  }

  // Declared first and so destroyed last: the folder stays until the source and the application
  // are gone.
  ScopedPersistentRoot persistentRoot;
  MemoryStorySource source;
  Platform::Application app;
};

}  // namespace QuillmarkTest
