#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/story/Counters.h"
#include "engine/story/IFictionObject.h"
#include "engine/story/MoveNextResult.h"
#include "engine/story/PlayersMask.h"
#include "engine/story/Tags.h"
#include "platform/core/Task.h"

namespace Quillmark {

namespace Effects {
class Effect;
}

// What story objects and effects may see and change of the story that owns them.
class IStory {
 public:
  using ObjectList = std::vector<std::unique_ptr<IFictionObject>>;

  virtual ~IStory() = default;

  virtual bool loadFilesAsync() const = 0;
  virtual void SetLoadFilesAsync(bool value) = 0;
  virtual bool switchPlayerNextTurn() const = 0;
  virtual void SetSwitchPlayerNextTurn(bool value) = 0;
  // Path of the current story file.
  virtual const std::string& file() const = 0;
  // The current file's objects; object ids are indices into this array.
  virtual const ObjectList& fictionObjects() const = 0;
  virtual int16_t players() const = 0;
  virtual Tags& tags() = 0;
  virtual Counters& counters() = 0;
  // The value of the counter, -1 when it does not exist.
  virtual int32_t GetCounterValue(int32_t hash) const = 0;
  virtual uint8_t currentPlayer() const = 0;
  virtual uint32_t maxPunchlines() const = 0;
  virtual void SetMaxPunchlines(uint32_t value) = 0;

  // Switches to another story file, at once or at the next move-next (loadFilesAsync).
  virtual void LoadFile(const std::string& file) = 0;
  virtual void Select(IFictionObject* obj) = 0;
  // A frame task that fills result with the objects offered next (see Story::MoveNext).
  virtual Platform::Task MoveNext(MoveNextResult& result) = 0;
  virtual void AddTags(const std::vector<int32_t>& tags, const PlayersMask& mask) = 0;
  virtual void RemoveTags(const std::vector<int32_t>& tags, const PlayersMask& mask) = 0;
  virtual void BanishTags(const std::vector<int32_t>& tags, const PlayersMask& mask) = 0;
  virtual void AddCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t behavior, int32_t min,
                          int32_t max) = 0;
  virtual void UpdateCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t operatorToUse) = 0;
  virtual void RemoveCounter(int32_t hash) = 0;
  virtual void AddEffectToQueue(std::shared_ptr<Effects::Effect> effect) = 0;
};

}  // namespace Quillmark
