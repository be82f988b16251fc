#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/story/Counters.h"
#include "engine/story/PersistentData.h"
#include "engine/story/StoryData.h"
#include "engine/story/StoryRecord.h"
#include "engine/story/Tags.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

class StoryFileSource;

// The story's records as binary object graphs (class records of the game library):
//   Quillmark.FictionObject+PersistentData  used (Boolean); a value type
//   Quillmark.ObjectsContainer              objects (Object[])
//   Quillmark.Tags                          m_activeTags, m_banTags (Dictionary`2[Int32, Int32])
//   Quillmark.Counters                      m_counters (Dictionary`2[Int32, Quillmark.Counters+CounterBehavior])
//   Quillmark.Counters+CounterBehavior      value (Int32), behavior (Char), min (Int32), max (Int32)
//   Quillmark.Effects.EffectsQueue          m_infos (List`1[Quillmark.Effects.EffectsQueue+Info])
//   Quillmark.Effects.EffectsQueue+Info     effect (Quillmark.Effects.Effect), turnsLeft (Byte)
//   Quillmark.Story                         the saved keys, in their order (see StoryRecord)
//   Quillmark.StoryData                     story (Quillmark.Story), lastPunchlineIdx (Int32), player (Int32)
// Reading throws Nrbf::Error naming the record and member that do not fit.
namespace StoryNrbf {

inline constexpr const char* PersistentDataType = "Quillmark.FictionObject+PersistentData";
inline constexpr const char* ObjectsContainerType = "Quillmark.ObjectsContainer";
inline constexpr const char* TagsType = "Quillmark.Tags";
inline constexpr const char* CountersType = "Quillmark.Counters";
inline constexpr const char* CounterBehaviorType = "Quillmark.Counters+CounterBehavior";
inline constexpr const char* EffectsQueueType = "Quillmark.Effects.EffectsQueue";
inline constexpr const char* QueueInfoType = "Quillmark.Effects.EffectsQueue+Info";
inline constexpr const char* EffectType = "Quillmark.Effects.Effect";
inline constexpr const char* StoryType = "Quillmark.Story";
inline constexpr const char* StoryDataType = "Quillmark.StoryData";

// How queued effects are written and read: each effect class has its own record, which the
// effect catalogue knows. Until it registers, queued effects cannot be saved (an Nrbf::Error).
struct EffectCodec {
  std::function<Nrbf::Value(const Effects::Effect&)> encode;
  std::function<std::shared_ptr<Effects::Effect>(const Nrbf::Value&)> decode;
};
// Returns the codec it replaces.
EffectCodec SetEffectCodec(EffectCodec codec);

Nrbf::Value FromPersistentData(const std::vector<PersistentData>& container);
std::vector<PersistentData> ToPersistentData(const Nrbf::Value& container);

// The saved forms of the story's per-object data, kept from one save to the next: a container
// whose objects are all as they were is saved as the very same value, and in one that changed only
// the changed objects get new values. The bytes are those of FromPersistentData (every object
// keeps a value of its own). Saved values are never changed afterwards, so the save of the last
// turn, maybe still being written on the save thread, shares them safely. Main thread only.
class PersistentDataForms {
 public:
  // The saved form of the container at `index` of the story's containers.
  Nrbf::Value Of(size_t index, const std::vector<PersistentData>& container);

 private:
  struct Kept {
    std::vector<PersistentData> data;
    std::vector<Nrbf::Value> objects;  // one per entry of `data`
    Nrbf::Value form;
  };
  std::vector<Kept> m_kept;
};

Nrbf::Value FromTags(const Tags& tags);
Tags ToTags(const Nrbf::Value& value);
Nrbf::Value FromCounters(const Counters& counters);
Counters ToCounters(const Nrbf::Value& value);

// With `forms`, the per-object data is taken from the forms kept since the last save.
Nrbf::Value FromStoryRecord(const StoryRecord& record, PersistentDataForms* forms = nullptr);
StoryRecord ToStoryRecord(const Nrbf::Value& value);

// Writing saves the story's state at that moment (it runs Story::Save); reading restores a new
// story from its files.
Nrbf::Value FromStoryData(const StoryData& data, PersistentDataForms* forms = nullptr);
StoryData ToStoryData(const Nrbf::Value& value, StoryFileSource& source);

}  // namespace StoryNrbf
}  // namespace Quillmark
