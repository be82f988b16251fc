#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/effects/EffectsQueue.h"
#include "engine/files/FileParameters.h"
#include "engine/story/IStory.h"
#include "engine/story/MoveNextResult.h"
#include "engine/story/PersistentDataFolder.h"
#include "engine/story/StoryFileSource.h"
#include "engine/story/StoryRecord.h"
#include "platform/core/Task.h"

namespace Quillmark {

// One game's position in a story: the current file's objects, the object selected last, whose
// turn it is, tags, counters and delayed effects. Answers which objects come next (MoveNext)
// and applies a choice (Select). Main thread only, except the file decoding of an asynchronous
// file switch, during which the main thread waits in MoveNext.
class Story final : public IStory {
 public:
  // A new game from the start file, with shuffling on unless told otherwise. Throws when the
  // file cannot be loaded. The source (the game's story file loader by default) must outlive
  // the story.
  Story(const std::string& file, uint32_t maxPunchlines);
  Story(const std::string& file, uint32_t maxPunchlines, bool randomizeAnswers,
        StoryFileSource& source = StoryFileSource::Default());
  // Restores a saved game into a new persistent-data folder.
  explicit Story(const StoryRecord& record, StoryFileSource& source = StoryFileSource::Default());
  ~Story() override;
  Story(const Story&) = delete;
  Story& operator=(const Story&) = delete;

  bool loadFilesAsync() const override { return m_loadFilesAsync; }
  void SetLoadFilesAsync(bool value) override { m_loadFilesAsync = value; }
  bool switchPlayerNextTurn() const override { return m_switchPlayerNextTurn; }
  void SetSwitchPlayerNextTurn(bool value) override { m_switchPlayerNextTurn = value; }
  const std::string& file() const override { return m_file; }
  const ObjectList& fictionObjects() const override { return m_fictionObjects; }
  int16_t players() const override { return m_playersNumber; }
  Tags& tags() override { return m_tags; }
  Counters& counters() override { return m_counters; }
  uint8_t currentPlayer() const override { return m_playerID; }
  uint32_t maxPunchlines() const override { return m_maxPunchlines; }
  void SetMaxPunchlines(uint32_t value) override { m_maxPunchlines = value; }
  bool justLoadedNewFile() const { return m_justLoadedNewFile; }
  bool randomize() const { return m_randomize; }
  const Effects::EffectsQueue& queue() const { return m_queue; }
  // The object selected last; it may belong to the file left since.
  IFictionObject* currentObject() const { return m_current; }
  const std::string& guid() const { return m_guid; }
  const PersistentDataFolder& persistentData() const { return m_persistentData; }

  void LoadFile(const std::string& file) override;
  // A frame task that fills result with the objects offered now. It waits only for a pending
  // file switch; otherwise result is filled before the task first returns. The objects stay
  // valid until the selection that follows the next file switch.
  Platform::Task MoveNext(MoveNextResult& result) override;
  // Applies a choice: marks it used, plays due delayed effects and its own effects, passes the
  // turn. Selecting the current object again does nothing.
  void Select(IFictionObject* obj) override;

  void AddTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) override;
  void RemoveTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) override;
  void BanishTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) override;
  void AddCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t behavior, int32_t min,
                  int32_t max) override;
  void UpdateCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t operatorToUse) override;
  void RemoveCounter(int32_t hash) override;
  void AddEffectToQueue(std::shared_ptr<Effects::Effect> effect) override;

  // The counter's value, -1 when it is missing.
  int32_t GetCounterValue(int32_t hash) const override;
  // Objects tagged with tag, in index order, whose other conditions hold.
  std::vector<IFictionObject*> GetObjectsWithTag(int32_t tag) const;

  // The keyed saved form, with the persistent data of every file met, the current one included.
  StoryRecord Save();

 private:
  void Initialize(const std::string& file);
  void OnFileLoaded(ObjectList objects);
  PersistentDataFolder::Container PersistentDataOfObjects() const;
  void SaveFictionData();
  void LoadFictionData();
  void RetireObjects();
  void ReleaseRetiredObjects();

  bool IsValid(const IFictionObject& obj, const std::vector<int32_t>* tagsToIgnore) const;
  bool CountersAreOk(const IFictionObject& obj) const;
  void Offer(MoveNextResult& result);
  void ManageMasks(std::vector<IFictionObject*>& list);
  void PassTurn();
  void SortByPriority(std::vector<IFictionObject*>& list);
  void Randomize(std::vector<IFictionObject*>& list);
  static MoveNextResult::Type GetType(const std::vector<IFictionObject*>& list);

  void Log(const std::string& text, std::string_view level) const;

  StoryFileSource* m_source;
  std::string m_fileName;
  std::string m_file;
  bool m_randomize = true;
  int16_t m_playersNumber = 1;
  uint8_t m_playerID = 0;
  Tags m_tags;
  Counters m_counters;
  Effects::EffectsQueue m_queue;
  bool m_justLoadedNewFile = false;
  IFictionObject* m_current = nullptr;
  ObjectList m_fictionObjects;
  // The priorities of the objects a turn sorts; kept so that sorting allocates nothing.
  std::vector<uint8_t> m_priorities;
  // Arrays of files left while an object of theirs is still current; freed at the next choice.
  std::vector<ObjectList> m_retiredObjects;
  // A file switch waiting for the next move-next.
  std::optional<FileParameters> m_param;
  std::string m_guid;
  PersistentDataFolder m_persistentData;
  std::mt19937 m_rng;
  const int32_t m_startHash;
  const std::vector<int32_t> m_startHashArray;
  uint32_t m_maxPunchlines = 0;
  bool m_loadFilesAsync = false;
  bool m_switchPlayerNextTurn = true;
};

}  // namespace Quillmark
