/*
 * Turns a story and its parts into Nrbf values, and such values back into a story. Saving runs
 * from FromStoryData through the story's StoryRecord to FromStoryRecord, which builds one value
 * per member; restoring runs the other way and ends with a new Story made from the record. Writers
 * and readers agree only through member names and primitive types, so a change on one side needs
 * the same change on the other. Queued effects pass through one codec shared by the whole process.
 * Persistent data can be converted through PersistentDataForms, which keeps earlier results for
 * reuse by later saves.
 */
#include "engine/story/StoryNrbf.h"

#include "engine/effects/EffectRecords.h"

#include <utility>

#include "engine/story/Story.h"
#include "formats/nrbf/Collections.h"

namespace Quillmark::StoryNrbf {

namespace {

using Nrbf::ClassObject;
using Nrbf::ClassType;
using Nrbf::ElementType;
using Nrbf::Member;
using Nrbf::PrimitiveType;
using Nrbf::TypeRef;
using Nrbf::Value;

// Built on first use, so it is ready even when another file's static initializer asks for it. The
// reference is mutable because SetEffectCodec replaces the codec through it.
EffectCodec& Codec() {
  static EffectCodec s_codec{Effects::EncodeEffectRecord, Effects::DecodeEffectRecord};
  return s_codec;
}

// The result is shared and const, so one type can serve many objects; callers with a fixed layout
// keep it in a static.
std::shared_ptr<const ClassType> GameType(std::string name, std::vector<Member> members, bool valueType = false) {
  return std::make_shared<const ClassType>(
      ClassType{std::move(name), std::string(Nrbf::kGameLibrary), std::move(members), true, valueType});
}

TypeRef Primitive(PrimitiveType type) { return TypeRef::Primitive(type); }
TypeRef GameClass(const char* name) { return TypeRef::Class(name, std::string(Nrbf::kGameLibrary)); }

// The declared type of a member holding this (class) value: collections are system classes.
TypeRef DeclaredTypeOf(const Value& value) {
  // Taking the type from the value itself keeps a member's declaration in step with the collection
  // stored in it.
  const ClassObject& object = value.AsClass();
  if (object.type().isSystem()) return TypeRef::SystemClass(object.typeName());
  return TypeRef::Class(object.typeName(), object.type().library);
}

// Checks the class of a value before its members are read, and names both the wanted and the found
// type on failure. The returned reference is to an object reached through value, so value must
// stay alive while it is used.
const ClassObject& Expect(const Value& value, const char* type) {
  if (const ClassObject* object = value.FindClass(type)) return *object;
  throw Nrbf::Error(std::string("expected ") + type + ", found " + value.Describe());
}

template <Nrbf::PrimitiveValue T>
T Read(const ClassObject& object, const char* member) {
  // The try covers both the lookup and the conversion, so a missing member and one of the wrong
  // type both report the class and member.
  try {
    return object.Get(member).As<T>();
  } catch (const Nrbf::Error& error) {
    throw Nrbf::Error(object.typeName() + "." + member + ": " + error.what());
  }
}

// Only the lookup can fail here; converting the value is left to the caller, or to the reader that
// Within runs.
const Value& ReadValue(const ClassObject& object, const char* member) {
  try {
    return object.Get(member);
  } catch (const Nrbf::Error& error) {
    throw Nrbf::Error(object.typeName() + ": " + error.what());
  }
}

// Runs a nested reader, prefixing its error with where the nested record sits.
template <typename Reader>
auto Within(const ClassObject& object, const char* member, Reader read) {
  // Nested calls add one prefix per level, so an error inside the active tags of a story names the
  // story's tags member first and m_activeTags after it. Only Nrbf::Error gets a prefix; other
  // exceptions pass through unchanged.
  try {
    return read(ReadValue(object, member));
  } catch (const Nrbf::Error& error) {
    throw Nrbf::Error(object.typeName() + "." + member + ": " + error.what());
  }
}

Value FromChar(char16_t c) { return Nrbf::Char{static_cast<char32_t>(c)}; }

char16_t ToChar(const ClassObject& object, const char* member) {
  const char32_t c = Read<Nrbf::Char>(object, member).value;
  // Narrowing without this check would silently change the character: 0x2B fits and comes back as
  // is, but 0x1F600 would be cut to 0xF600.
  if (c > 0xFFFF) throw Nrbf::Error(object.typeName() + "." + member + ": not one UTF-16 code unit");
  return static_cast<char16_t>(c);
}

// --- Persistent data -----------------------------------------------------------------------------

Value FromOne(const PersistentData& data) {
  // The last argument marks this as a value type, unlike the other types built here.
  static const auto s_type = GameType(PersistentDataType, {{"used", Primitive(PrimitiveType::Boolean)}}, true);
  return std::make_shared<ClassObject>(s_type, std::vector<Value>{data.used});
}

PersistentData ToOne(const Value& value) {
  return PersistentData{Read<bool>(Expect(value, PersistentDataType), "used")};
}

// --- Tags and counters ---------------------------------------------------------------------------

Value FromTagMap(const Tags::TagMap& map) {
  Nrbf::Dictionary dictionary(ElementType::Primitive(PrimitiveType::Int32),
                              ElementType::Primitive(PrimitiveType::Int32));
  for (const auto& [tag, players] : map) dictionary.Set(tag, players);
  return dictionary.ToValue();
}

Tags::TagMap ToTagMap(const Value& value) {
  Tags::TagMap map;
  // Assigning through the index operator means that the last of several entries with an equal key
  // would win.
  for (const auto& entry : Nrbf::Dictionary::FromValue(value).entries())
    map[entry.key.As<int32_t>()] = entry.value.As<int32_t>();
  return map;
}

Value FromBehavior(const Counters::CounterBehavior& counter) {
  static const auto s_type = GameType(CounterBehaviorType, {{"value", Primitive(PrimitiveType::Int32)},
                                                            {"behavior", Primitive(PrimitiveType::Char)},
                                                            {"min", Primitive(PrimitiveType::Int32)},
                                                            {"max", Primitive(PrimitiveType::Int32)}});
  // Values are matched to members by position, so this list must follow the order of the type
  // above: value, behavior, min, max.
  return std::make_shared<ClassObject>(
      s_type, std::vector<Value>{counter.value, FromChar(counter.behavior), counter.min, counter.max});
}

Counters::CounterBehavior ToBehavior(const Value& value) {
  const ClassObject& object = Expect(value, CounterBehaviorType);
  return Counters::CounterBehavior{Read<int32_t>(object, "value"), ToChar(object, "behavior"),
                                   Read<int32_t>(object, "min"), Read<int32_t>(object, "max")};
}

// --- Effects queue -------------------------------------------------------------------------------

Value FromQueue(const std::vector<Effects::EffectsQueue::Info>& infos) {
  static const auto s_infoType =
      GameType(QueueInfoType, {{"effect", GameClass(EffectType)}, {"turnsLeft", Primitive(PrimitiveType::Byte)}});
  std::vector<Value> items;
  for (const auto& info : infos) {
    // Entries without an effect are dropped, because ToQueue rejects an entry whose effect is
    // null. The saved list can therefore be shorter than infos.
    if (!info.effect) continue;
    // Tested per entry rather than up front, so an empty queue can be saved without a codec.
    if (!Codec().encode)
      throw Nrbf::Error("the queued effect " + std::string(info.effect->TypeName()) +
                        " cannot be saved: no effect codec");
    items.push_back(
        std::make_shared<ClassObject>(s_infoType, std::vector<Value>{Codec().encode(*info.effect), info.turnsLeft}));
  }
  Value list = Nrbf::MakeList(ElementType::GameClass(QueueInfoType), std::move(items));
  // Must come before the list is moved into the object, since the declared type is read from it.
  const auto queueType = GameType(EffectsQueueType, {{"m_infos", DeclaredTypeOf(list)}});
  return std::make_shared<ClassObject>(queueType, std::vector<Value>{std::move(list)});
}

std::vector<Effects::EffectsQueue::Info> ToQueue(const Value& value) {
  std::vector<Effects::EffectsQueue::Info> infos;
  const ClassObject& queue = Expect(value, EffectsQueueType);
  for (const Value& item : Nrbf::ListItems(ReadValue(queue, "m_infos"))) {
    const ClassObject& info = Expect(item, QueueInfoType);
    // As when saving, the codec is needed only once there is an entry to decode, so an empty queue
    // restores without one.
    if (!Codec().decode) throw Nrbf::Error("queued effects cannot be restored: no effect codec");
    auto effect = Within(info, "effect", [](const Value& v) { return Codec().decode(v); });
    // A codec that returns no effect fails the restore here instead of putting an empty entry into
    // the queue.
    if (!effect) throw Nrbf::Error(std::string(QueueInfoType) + ".effect: no effect");
    infos.push_back({std::move(effect), Read<uint8_t>(info, "turnsLeft")});
  }
  return infos;
}

Value FromStrings(const std::vector<std::string>& strings) {
  std::vector<Value> items;
  for (const auto& s : strings) items.push_back(Value::String(s));
  return Nrbf::MakeList(ElementType::String(), std::move(items));
}

std::vector<std::string> ToStrings(const Value& value) {
  std::vector<std::string> strings;
  for (const Value& item : Nrbf::ListItems(value)) strings.push_back(item.AsString());
  return strings;
}

// Shared by FromPersistentData and PersistentDataForms::Of, so cached and freshly built containers
// have the same shape.
Value FromObjects(std::vector<Value> objects) {
  static const auto s_type = GameType(ObjectsContainerType, {{"objects", TypeRef::ObjectArray()}});
  return std::make_shared<ClassObject>(
      s_type, std::vector<Value>{Nrbf::ArrayObject::Single(TypeRef::Object(), std::move(objects))});
}

}  // namespace

// Hands back the codec that was in force, so a caller can install its own for a while and then
// restore the old one. Nothing here locks the codec, so it must not be swapped while another
// thread saves or restores.
EffectCodec SetEffectCodec(EffectCodec codec) { return std::exchange(Codec(), std::move(codec)); }

Value FromPersistentData(const std::vector<PersistentData>& container) {
  std::vector<Value> objects;
  objects.reserve(container.size());
  for (const auto& data : container) objects.push_back(FromOne(data));
  return FromObjects(std::move(objects));
}

// Returns the saved form of the container at this index, redoing as little as possible. An equal
// container gets the kept form back; otherwise only the changed or added elements are built. If
// the kept used flags are {false, true} and the container now holds {true, true, false}, element 1
// is reused and elements 0 and 2 are made anew. The index only picks the slot: a different
// container at the same index still gives a correct form, because the contents are compared.
Value PersistentDataForms::Of(size_t index, const std::vector<PersistentData>& container) {
  if (index >= m_kept.size()) m_kept.resize(index + 1);
  Kept& kept = m_kept[index];
  // The null test matters for a new slot: its kept data is empty and would equal an empty
  // container, although no form has been built yet.
  if (!kept.form.IsNull() && kept.data == container) return kept.form;
  std::vector<Value> objects;
  objects.reserve(container.size());
  // Reads the previous data and objects, so both may be replaced only after the loop. They always
  // have equal length, which makes the size check on the data enough for the objects too.
  for (size_t i = 0; i < container.size(); ++i)
    objects.push_back(i < kept.data.size() && kept.data[i] == container[i] ? kept.objects[i] : FromOne(container[i]));
  kept.data = container;
  // Copied, not moved, because the next line still needs the elements for the form.
  kept.objects = objects;
  kept.form = FromObjects(std::move(objects));
  return kept.form;
}

std::vector<PersistentData> ToPersistentData(const Value& value) {
  const ClassObject& container = Expect(value, ObjectsContainerType);
  return Within(container, "objects", [](const Value& objects) {
    std::vector<PersistentData> data;
    // A null array reads as a container with no elements.
    if (objects.IsNull()) return data;
    for (const Value& item : objects.AsArray().items) data.push_back(ToOne(item));
    return data;
  });
}

Value FromTags(const Tags& tags) {
  Value active = FromTagMap(tags.activeTags());
  Value banned = FromTagMap(tags.banTags());
  // The types are read from both maps before the return statement moves them away. The type is
  // built per call because its member types come from these values.
  const auto type =
      GameType(TagsType, {{"m_activeTags", DeclaredTypeOf(active)}, {"m_banTags", DeclaredTypeOf(banned)}});
  return std::make_shared<ClassObject>(type, std::vector<Value>{std::move(active), std::move(banned)});
}

Tags ToTags(const Value& value) {
  const ClassObject& tags = Expect(value, TagsType);
  return Tags(Within(tags, "m_activeTags", ToTagMap), Within(tags, "m_banTags", ToTagMap));
}

Value FromCounters(const Counters& counters) {
  // Unlike the tag maps, whose values are plain integers, the values here are objects, so the
  // dictionary declares their class as its element type.
  Nrbf::Dictionary dictionary(ElementType::Primitive(PrimitiveType::Int32),
                              ElementType::GameClass(CounterBehaviorType));
  for (const auto& [hash, counter] : counters.counters()) dictionary.Set(hash, FromBehavior(counter));
  Value map = dictionary.ToValue();
  const auto type = GameType(CountersType, {{"m_counters", DeclaredTypeOf(map)}});
  return std::make_shared<ClassObject>(type, std::vector<Value>{std::move(map)});
}

Counters ToCounters(const Value& value) {
  const ClassObject& counters = Expect(value, CountersType);
  // An error in one counter's record reaches the caller with the m_counters member in front of it.
  return Counters(Within(counters, "m_counters", [](const Value& map) {
    Counters::CounterMap result;
    for (const auto& entry : Nrbf::Dictionary::FromValue(map).entries())
      result[entry.key.As<int32_t>()] = ToBehavior(entry.value);
    return result;
  }));
}

// Builds the story object from a list of named members. With forms, persistent data is converted
// through the cache, using each container's position as its slot; without it, every container is
// converted anew.
Value FromStoryRecord(const StoryRecord& record, PersistentDataForms* forms) {
  std::vector<Value> containers;
  containers.reserve(record.pDataValues.size());
  for (size_t i = 0; i < record.pDataValues.size(); ++i)
    containers.push_back(forms ? forms->Of(i, record.pDataValues[i]) : FromPersistentData(record.pDataValues[i]));
  // Each member stays paired with its value until the end, so the two parallel lists made from
  // them cannot get out of step.
  std::vector<std::pair<Member, Value>> keys;
  const auto add = [&](const char* name, TypeRef type, Value value) {
    keys.push_back({{name, std::move(type)}, std::move(value)});
  };
  const auto addClass = [&](const char* name, Value value) {
    // Computed in its own statement because the order in which function arguments are evaluated is
    // not fixed: in a single call, the value might be moved away before its type is read.
    TypeRef type = DeclaredTypeOf(value);
    add(name, std::move(type), std::move(value));
  };
  add("file", TypeRef::String(), Value::String(record.file));
  add("randomize", Primitive(PrimitiveType::Boolean), record.randomize);
  // The declared primitive must match the type that ToStoryRecord reads: Int16 with int16_t here,
  // Byte with uint8_t for playerID, UInt32 with uint32_t for maxPunchlines.
  add("playersNumber", Primitive(PrimitiveType::Int16), record.playersNumber);
  add("playerID", Primitive(PrimitiveType::Byte), record.playerID);
  addClass("tags", FromTags(record.tags));
  addClass("counters", FromCounters(record.counters));
  addClass("queue", FromQueue(record.queue));
  add("maxPunchlines", Primitive(PrimitiveType::UInt32), record.maxPunchlines);
  add("loadFilesAsync", Primitive(PrimitiveType::Boolean), record.loadFilesAsync);
  add("switchPlayerNextTurn", Primitive(PrimitiveType::Boolean), record.switchPlayerNextTurn);
  add("justLoadedFile", Primitive(PrimitiveType::Boolean), record.justLoadedFile);
  addClass("pDataKeys", FromStrings(record.pDataKeys));
  addClass("pDataValues", Nrbf::MakeList(ElementType::GameClass(ObjectsContainerType), std::move(containers)));
  add("current", Primitive(PrimitiveType::Int32), record.current);

  std::vector<Member> members;
  std::vector<Value> values;
  for (auto& [member, value] : keys) {
    members.push_back(std::move(member));
    values.push_back(std::move(value));
  }
  return std::make_shared<ClassObject>(GameType(StoryType, std::move(members)), std::move(values));
}

// Members are fetched by name, so the order of these reads need not follow the order in which they
// were written. The first missing or mistyped member throws, and no partly filled record is
// returned.
StoryRecord ToStoryRecord(const Value& value) {
  const ClassObject& story = Expect(value, StoryType);
  StoryRecord record;
  record.file = Within(story, "file", [](const Value& v) { return v.AsString(); });
  record.randomize = Read<bool>(story, "randomize");
  record.playersNumber = Read<int16_t>(story, "playersNumber");
  record.playerID = Read<uint8_t>(story, "playerID");
  record.tags = Within(story, "tags", ToTags);
  record.counters = Within(story, "counters", ToCounters);
  record.queue = Within(story, "queue", ToQueue);
  record.maxPunchlines = Read<uint32_t>(story, "maxPunchlines");
  record.loadFilesAsync = Read<bool>(story, "loadFilesAsync");
  record.switchPlayerNextTurn = Read<bool>(story, "switchPlayerNextTurn");
  record.justLoadedFile = Read<bool>(story, "justLoadedFile");
  record.pDataKeys = Within(story, "pDataKeys", ToStrings);
  record.pDataValues = Within(story, "pDataValues", [](const Value& list) {
    std::vector<std::vector<PersistentData>> containers;
    for (const Value& item : Nrbf::ListItems(list)) containers.push_back(ToPersistentData(item));
    return containers;
  });
  record.current = Read<int32_t>(story, "current");
  return record;
}

Value FromStoryData(const StoryData& data, PersistentDataForms* forms) {
  // Tested before the story is dereferenced for Save below.
  if (!data.story()) throw Nrbf::Error("StoryData without a story cannot be saved");
  // This type can be static, unlike the story's own, because it refers to the story class by name
  // and not by its layout.
  static const auto s_type = GameType(StoryDataType, {{"story", GameClass(StoryType)},
                                                      {"lastPunchlineIdx", Primitive(PrimitiveType::Int32)},
                                                      {"player", Primitive(PrimitiveType::Int32)}});
  return std::make_shared<ClassObject>(
      s_type, std::vector<Value>{FromStoryRecord(data.story()->Save(), forms), data.lastPunchlineIdx(), data.player()});
}

StoryData ToStoryData(const Value& value, StoryFileSource& source) {
  const ClassObject& data = Expect(value, StoryDataType);
  // The whole record and both numbers are read before the Story is constructed, so malformed data
  // throws before a new game and its persistent-data folder come into being.
  StoryRecord record = Within(data, "story", ToStoryRecord);
  const int32_t lastPunchlineIdx = Read<int32_t>(data, "lastPunchlineIdx");
  const int32_t player = Read<int32_t>(data, "player");
  // The new story goes on using source for later file loads, so source must outlive the returned
  // data and any other owner of the story.
  return StoryData(std::make_shared<Story>(record, source), lastPunchlineIdx, player);
}

}  // namespace Quillmark::StoryNrbf
