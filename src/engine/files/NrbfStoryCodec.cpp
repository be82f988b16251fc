/*
 * Reads and writes story objects, their effects and the story infos as .NET binary object graphs.
 * Decoding parses the bytes into a tree of values, checks the class of the root, and then reads
 * members by name through Record, a thin view onto one class object of that tree. Effects are
 * created by class name from the catalogue and filled by a visitor over their field lists.
 * Encoding builds records with the same member names, so a name changed on one side must change on
 * the other. Errors in the data surface as StoryFileError, with the object and effect index put in
 * front on the way out.
 */
#include "engine/files/NrbfStoryCodec.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectRecords.h"
#include "engine/files/RecordBuilder.h"
#include "engine/files/StoryFileError.h"
#include "engine/story/CustomPunchline.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace Quillmark {

namespace {

namespace fx = Effects;
using Nrbf::ClassObject;
using Nrbf::Value;

// Keeps what follows the last '.' or '+': "Quillmark.Tag" gives "Tag", and "A.B+C" gives "C". The
// result is a view into the argument and must not outlive it.
std::string_view ShortName(std::string_view className) {
  const auto cut = className.find_last_of(".+");
  return cut == std::string_view::npos ? className : className.substr(cut + 1);
}

// One class record, read member by member with the record's class in every error.
class Record {
 public:
  // Keeps a pointer, not a copy, so the value tree that holds the object must outlive the record.
  explicit Record(const ClassObject& obj) : m_obj(&obj) {}

  std::string_view name() const { return ShortName(m_obj->typeName()); }

  // A missing or null member gives the fallback. A present one must have exactly the type T: an
  // Int16 is not widened when an Int32 is asked for, it is an error. The type name in that error
  // is derived from a default T.
  template <class T>
  T Get(std::string_view member, T fallback) const {
    const Value* value = Find(member);
    if (!value || value->IsNull()) return fallback;
    if (const T* typed = value->Get<T>()) return *typed;
    Wrong(member, *value, Nrbf::PrimitiveTypeName(Nrbf::TypeOf(Nrbf::Primitive(T{}))));
  }

  char16_t Char(std::string_view member, char16_t fallback) const {
    const Value* value = Find(member);
    if (!value || value->IsNull()) return fallback;
    const auto* c = value->Get<Nrbf::Char>();
    if (!c) Wrong(member, *value, "Char");
    // A char16_t holds one UTF-16 unit, so a character beyond U+FFFF, such as U+1F600, is refused
    // rather than cut.
    if (c->value > 0xFFFF) Fail(member, "is not a UTF-16 code unit (" + std::to_string(c->value) + ")");
    return static_cast<char16_t>(c->value);
  }

  std::optional<std::string> String(std::string_view member) const {
    const Value* value = Find(member);
    if (!value || value->IsNull()) return std::nullopt;
    if (!value->IsString()) Wrong(member, *value, "String");
    return value->AsString();
  }

  // A missing or null array gives an empty list; a single element that is not an Int32 fails the
  // whole read.
  std::vector<int32_t> Ints(std::string_view member) const {
    std::vector<int32_t> ints;
    for (const Value& item : Items(member)) {
      const auto* i = item.Get<int32_t>();
      if (!i) Wrong(member, item, "an array of Int32");
      ints.push_back(*i);
    }
    return ints;
  }

  // Reject suits arrays where the position counts, such as the object list that child indexes
  // refer to; dropping an element there would shift all that follow.
  enum class Nulls { Reject, Skip };

  // The class records of an array member.
  std::vector<Record> Records(std::string_view member, Nulls nulls = Nulls::Reject) const {
    std::vector<Record> records;
    const auto& items = Items(member);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].IsNull() && nulls == Nulls::Skip) continue;
      if (!items[i].IsClass())
        Fail(member, "element " + std::to_string(i) + " is " + items[i].Describe() + ", expected a class record");
      records.emplace_back(items[i].AsClass());
    }
    return records;
  }

  // A missing or null mask gives nothing, which lets the caller keep its own. A mask record that
  // lacks its value member counts as -1.
  std::optional<PlayersMask> Mask(std::string_view member) const {
    const Value* value = Find(member);
    if (!value || value->IsNull()) return std::nullopt;
    if (!value->IsClass()) Wrong(member, *value, "a PlayersMask record");
    return PlayersMask(Record(value->AsClass()).Get<int32_t>("value", -1));
  }

  [[noreturn]] void Fail(std::string_view member, const std::string& problem) const {
    throw StoryFileError(std::string(name()) + "." + std::string(member) + " " + problem);
  }

 private:
  const Value* Find(std::string_view member) const {
    if (const Value* exact = m_obj->Find(member)) return exact;
    const std::string property = "<" + std::string(member) + ">k__BackingField";
    const auto& members = m_obj->type().members;
    for (size_t i = 0; i < members.size(); ++i) {
      const std::string_view recorded = members[i].name;
      const std::string_view bare = recorded.substr(recorded.rfind('+') + 1);  // npos + 1 == 0
      if (bare == member || bare == property) return &m_obj->members()[i];
    }
    return nullptr;
  }

  const std::vector<Value>& Items(std::string_view member) const {
    // Lets the function return a reference in the missing case too; being static, the empty list
    // outlives the call.
    static const std::vector<Value> none;
    const Value* value = Find(member);
    if (!value || value->IsNull()) return none;
    if (!value->IsArray()) Wrong(member, *value, "an array");
    const auto& array = value->AsArray();
    if (array.holdsBytes()) Wrong(member, *value, "an array of records or Int32");
    return array.items;
  }

  [[noreturn]] void Wrong(std::string_view member, const Value& value, std::string_view expected) const {
    Fail(member, "is " + value.Describe() + ", expected " + std::string(expected));
  }

  const ClassObject* m_obj;
};

// --- Effects -----------------------------------------------------------------------------------

// Reads each field from the record's member of that name; a member the record lacks keeps the
// construction default.
class FromRecord {
 public:
  explicit FromRecord(const Record& record) : m_record(record) {}

  // The current value is the fallback, so a null string also keeps the constructor's text.
  void Visit(std::string_view name, std::string& value) { value = m_record.String(name).value_or(value); }
  // Assigned without a fallback: a null or missing member leaves the field absent whatever the
  // constructor set, as the protocol-buffers readers do. The lists below are likewise replaced by
  // an empty one.
  void Visit(std::string_view name, std::optional<std::string>& value) { value = m_record.String(name); }
  // char16_t is an arithmetic type too, but is recorded as Char and needs the range check of the
  // overload below, so it is excluded here.
  template <class T>
  requires std::is_arithmetic_v<T> &&(!std::is_same_v<T, char16_t>)void Visit(std::string_view name, T& value) {
    value = m_record.Get<T>(name, value);
  }
  void Visit(std::string_view name, char16_t& value) { value = m_record.Char(name, value); }
  void Visit(std::string_view name, std::vector<int32_t>& values) { values = m_record.Ints(name); }
  void Visit(std::string_view name, PlayersMask& mask) { mask = m_record.Mask(name).value_or(mask); }
  void Visit(std::string_view name, std::optional<PlayersMask>& mask) { mask = m_record.Mask(name); }
  void Visit(std::string_view name, fx::MusicMode& mode) {
    // An enumeration member is recorded as its underlying Int32.
    const int32_t number = m_record.Get<int32_t>(name, static_cast<int32_t>(mode));
    // Checked before the cast, so that no number without an enumerator gets into the effect.
    if (number != 0 && number != 1) m_record.Fail(name, "is " + std::to_string(number) + ", not a music mode (0 or 1)");
    mode = static_cast<fx::MusicMode>(number);
  }
  void VisitText(std::string_view name, fx::AddNeutralMessage& message) { message.SetText(m_record.String(name)); }

 private:
  const Record& m_record;
};

using EffectReader = std::shared_ptr<fx::Effect> (*)(const Record&);

// The delay is common to all effects and not part of a class's field list, so it is read
// separately.
template <class E>
std::shared_ptr<fx::Effect> Build(const Record& r) {
  auto effect = std::make_shared<E>();
  FromRecord visitor(r);
  E::Fields(visitor, *effect);
  effect->delayed = r.Get<uint8_t>("delayed", 0);
  return effect;
}

// Filled from the whole catalogue on first use. No subtype number is needed here, so this format
// also carries the classes that the protocol-buffers codec refuses.
const std::unordered_map<std::string_view, EffectReader>& EffectReaders() {
  static const auto readers = [] {
    std::unordered_map<std::string_view, EffectReader> all;
    fx::ForEachEffectClass([&]<class E>() { all.emplace(E::Name, &Build<E>); });
    return all;
  }();
  return readers;
}

// Looks up the short class name only; the namespace in the record plays no part.
std::shared_ptr<fx::Effect> ReadEffect(const Record& r) {
  const auto found = EffectReaders().find(r.name());
  if (found == EffectReaders().end()) throw StoryFileError(std::string(r.name()) + " is not an effect class");
  return found->second(r);
}

}  // namespace

std::shared_ptr<fx::Effect> NrbfStoryCodec::DecodeEffect(const Value& record) {
  if (!record.IsClass()) throw StoryFileError("an effect record was expected, found " + record.Describe());
  return ReadEffect(Record(record.AsClass()));
}

namespace {

// --- Objects -----------------------------------------------------------------------------------

std::unique_ptr<FictionObject> CreateObject(const Record& r) {
  const std::string_view name = r.name();
  if (name == "Node") return std::make_unique<Node>();
  std::unique_ptr<Punchline> line;
  if (name == "CustomPunchline") {
    auto custom = std::make_unique<CustomPunchline>();
    // The defaults of the new object serve as fallbacks, so an older or shorter record leaves them
    // as constructed.
    custom->recipient = r.Get<int8_t>("recipient", custom->recipient);
    custom->skin = r.String("skin");
    custom->appears = r.Get<bool>("appears", custom->appears);
    custom->botPriority = r.Get<uint8_t>("botPriority", custom->botPriority);
    line = std::move(custom);
  } else if (name == "Punchline") {
    line = std::make_unique<Punchline>();
  } else {
    throw StoryFileError(std::string(name) + " is not a story object class");
  }
  line->neutral = r.Get<bool>("neutral", line->neutral);
  // A missing text skips the call and leaves the line's initial text, whereas the button text is
  // passed on even when absent. The dynamic-text flag is set after the text, so the recorded flag
  // has the last word.
  if (auto text = r.String("m_text")) line->SetText(std::move(*text));
  line->SetHasDynamicText(r.Get<bool>("m_hasDynamicText", false));
  line->SetButtonText(r.String("m_buttonText"));
  return line;
}

// Builds the prefixes that nest as an error travels outwards, for example "object 4: effect 2: "
// in front of the member's own message.
std::string At(std::string_view what, size_t index) { return std::string(what) + " " + std::to_string(index) + ": "; }

std::unique_ptr<IFictionObject> ReadObject(const Record& r, size_t objectCount) {
  auto obj = CreateObject(r);

  // Children are indexes into the file's object list. In a file of 3 objects, 0 to 2 pass while -1
  // and 3 fail. The test uses the total count, so a child may stand later in the file than its
  // parent.
  std::vector<int32_t> children = r.Ints("children");
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] < 0 || static_cast<size_t>(children[i]) >= objectCount)
      throw StoryFileError("child " + std::to_string(i) + " is object " + std::to_string(children[i]) +
                           ", outside the " + std::to_string(objectCount) + " objects of the file");

  std::vector<Tag> tags;
  for (const Record& t : r.Records("hashedTags"))
    tags.push_back(Tag{t.Get<int32_t>("hash", 0), t.Get<bool>("inverse", false)});

  std::vector<Counter> counters;
  for (const Record& c : r.Records("counters"))
    counters.push_back(
        Counter{c.Get<int32_t>("hash", 0), c.Char("symbol", Counter::Equal), c.Get<int32_t>("value", 0)});

  IFictionObject::EffectList effects;
  // A null effect does nothing when its object is selected: it is left out.
  const auto records = r.Records("effects", Record::Nulls::Skip);
  for (size_t i = 0; i < records.size(); ++i) {
    try {
      effects.push_back(ReadEffect(records[i]));
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("effect", i) + e.what());
    }
  }
  obj->SetArrays(ObjectArrays(children, tags, counters, effects));

  obj->SetIsPlayerInput(r.Get<bool>("isPlayerInput", false));
  obj->SetPriority(r.Get<uint8_t>("priority", 0));
  obj->SetOnlyOnce(r.Get<bool>("onlyOnce", false));
  // Without a recorded mask the object keeps the one it was constructed with.
  if (const auto mask = r.Mask("mask")) obj->mask() = *mask;
  return obj;
}

// Turns parser errors into StoryFileError, so callers have one type to catch. The caller has to
// keep the returned value for as long as it uses records taken from it.
Value ReadRoot(std::span<const uint8_t> bytes, std::string_view expected) {
  Value root;
  try {
    root = Nrbf::Read(bytes);
  } catch (const Nrbf::Error& e) {
    throw StoryFileError("not a valid binary object stream: " + std::string(e.what()));
  }
  // The order matters: the class name may be asked for only once the root is known to be a class.
  if (!root.IsClass() || ShortName(root.AsClass().typeName()) != expected)
    throw StoryFileError("the root object is " + root.Describe() + ", expected " + std::string(expected));
  return root;
}

}  // namespace

IStory::ObjectList NrbfStoryCodec::DecodeObjects(std::span<const uint8_t> bytes) {
  // Held in a local variable because the records below point into it.
  const Value root = ReadRoot(bytes, "ObjectsContainer");
  // Null elements are rejected, so each object keeps the position that child indexes refer to.
  const std::vector<Record> records = Record(root.AsClass()).Records("objects");
  IStory::ObjectList objects;
  objects.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    try {
      objects.push_back(ReadObject(records[i], records.size()));
    } catch (const StoryFileError& e) {
      throw StoryFileError(At("object", i) + e.what());
    }
  }
  return objects;
}

namespace {

// Writes the members that ReadObject and CreateObject ask for, under the same names.
Value EncodeObject(const IFictionObject& obj) {
  RecordBuilder r;
  r.Ints("children", obj.children());
  std::vector<Value> tags;
  for (const Tag& tag : obj.hashedTags()) {
    RecordBuilder t;
    t.Int("hash", tag.hash).Bool("inverse", tag.inverse);
    tags.push_back(std::move(t).Build("Quillmark.Tag"));
  }
  r.Records("hashedTags", std::move(tags));
  std::vector<Value> counters;
  for (const Counter& counter : obj.counters()) {
    RecordBuilder c;
    c.Int("hash", counter.hash).Char("symbol", counter.symbol).Int("value", counter.value);
    counters.push_back(std::move(c).Build("Quillmark.Counter"));
  }
  r.Records("counters", std::move(counters));
  std::vector<Value> effects;
  // Null effects are left out here just as they are on reading, so they do not survive a save.
  for (const auto& effect : obj.effects())
    if (effect) effects.push_back(fx::EncodeEffectRecord(*effect));
  r.Records("effects", std::move(effects));
  r.Bool("isPlayerInput", obj.isPlayerInput()).Byte("priority", obj.priority()).Bool("onlyOnce", obj.onlyOnce());
  r.Mask("mask", obj.mask());
  // A CustomPunchline is also a Punchline and passes through both blocks; a Node passes through
  // neither and gets the common members only.
  if (const auto* line = dynamic_cast<const Punchline*>(&obj)) {
    r.Bool("neutral", line->neutral)
        .String("m_text", line->GetRawText())
        .String("m_buttonText", line->GetRawButtonText());
    r.Bool("m_hasDynamicText", line->hasDynamicText());
  }
  if (const auto* custom = dynamic_cast<const CustomPunchline*>(&obj)) {
    r.SByte("recipient", custom->recipient).String("skin", custom->skin).Bool("appears", custom->appears);
    r.Byte("botPriority", custom->botPriority);
  }
  // The type name becomes the recorded class, which CreateObject later compares without its
  // namespace.
  return std::move(r).Build("Quillmark." + std::string(obj.TypeName()));
}

}  // namespace

std::vector<uint8_t> NrbfStoryCodec::EncodeObjects(const IStory::ObjectList& objects) {
  std::vector<Value> records;
  records.reserve(objects.size());
  for (const auto& obj : objects) records.push_back(obj ? EncodeObject(*obj) : Value());
  RecordBuilder container;
  container.Records("objects", std::move(records));
  return Nrbf::Write(std::move(container).Build("Quillmark.ObjectsContainer"));
}

std::vector<uint8_t> NrbfStoryCodec::EncodeInfos(const Infos& infos) {
  RecordBuilder record;
  // Written as Int16 because DecodeInfos asks for exactly that type and would refuse a wider
  // integer.
  record.Short("players", infos.players);
  return Nrbf::Write(std::move(record).Build("Quillmark.Infos"));
}

Infos NrbfStoryCodec::DecodeInfos(std::span<const uint8_t> bytes) {
  const Value root = ReadRoot(bytes, "Infos");
  // Infos without a player count read as 0 players rather than failing.
  return Infos{Record(root.AsClass()).Get<int16_t>("players", 0)};
}

}  // namespace Quillmark
