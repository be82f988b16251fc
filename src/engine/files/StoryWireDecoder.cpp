/*
 * Reads a story's bytes in two passes: CountObjects walks the root fields to size the list, then
 * Decode walks them again, gathering each object's fields into one reused ObjectFields and
 * building the engine object from it. Nested messages go to small functions, each given a Reader
 * over just its own payload. Texts and effects stay views into the input until BuildObject copies
 * or decodes them, so the bytes must stay unchanged until Decode returns. The first Declined
 * thrown on the way drops the whole list and becomes nullopt.
 */
#include "engine/files/StoryWireDecoder.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/Effect.h"
#include "engine/files/EffectCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/WireReader.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/ObjectArrays.h"

namespace Quillmark {

namespace {

using namespace Wire;

// One object's fields as the wire holds them. Optional fields keep the last value written and
// sub-messages written twice merge, as the format says; the arrays are kept between objects.
struct ObjectFields {
  struct RawCounter {
    int32_t hash = 0;
    // Tells a symbol written as 0 from one not written, which leaves the counter's default symbol
    // in place.
    bool hasSymbol = false;
    uint32_t symbol = 0;
    int32_t value = 0;
  };

  std::vector<int32_t> children;
  std::vector<Tag> tags;
  std::vector<RawCounter> counters;
  std::vector<std::span<const uint8_t>> effects;
  bool isPlayerInput = false;
  uint32_t priority = 0;
  bool onlyOnce = false;
  bool hasMaskValue = false;
  int32_t maskValue = 0;

  // Set when the nested message occurs at all, even with an empty payload; CreateObject picks the
  // class by these flags.
  bool hasNode = false;
  bool hasPunchline = false;
  bool neutral = false;
  std::optional<std::string_view> text;
  bool hasDynamicText = false;
  std::optional<std::string_view> buttonText;

  bool hasCustom = false;
  int32_t recipient = 0;
  // Empty means the field was not written, so the new CustomPunchline keeps its own default; a
  // written false or 0 still overrides it.
  std::optional<std::string_view> skin;
  std::optional<bool> appears;
  std::optional<uint32_t> botPriority;

  // Every field must be reset here: one left out would carry its value from one object into the
  // next.
  void Reset() {
    children.clear();
    tags.clear();
    counters.clear();
    effects.clear();
    isPlayerInput = onlyOnce = hasMaskValue = false;
    priority = 0;
    maskValue = 0;
    hasNode = hasPunchline = neutral = hasDynamicText = hasCustom = false;
    text.reset();
    buttonText.reset();
    recipient = 0;
    skin.reset();
    appears.reset();
    botPriority.reset();
  }
};

void ReadCustomPunchline(Reader in, ObjectFields& f) {
  f.hasCustom = true;
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
        Expect(wire, Varint);
        f.recipient = in.ReadInt32();
        break;
      case 2:
        Expect(wire, Length);
        f.skin = in.ReadText();
        break;
      case 3:
        Expect(wire, Varint);
        f.appears = in.ReadBool();
        break;
      case 4:
        Expect(wire, Varint);
        f.botPriority = in.ReadUInt32();
        break;
      default:
        in.Skip(wire);
    }
  }
}

// The flag and fields are set without clearing what is there, so a second occurrence of the
// message overrides just the fields it repeats.
void ReadPunchline(Reader in, ObjectFields& f) {
  f.hasPunchline = true;
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
        Expect(wire, Varint);
        f.neutral = in.ReadBool();
        break;
      case 2:
        Expect(wire, Length);
        f.text = in.ReadText();
        break;
      case 3:
        Expect(wire, Varint);
        f.hasDynamicText = in.ReadBool();
        break;
      case 4:
        Expect(wire, Length);
        f.buttonText = in.ReadText();
        break;
      case 100:
        Expect(wire, Length);
        ReadCustomPunchline(Reader(in.ReadLengthDelimited()), f);
        break;
      default:
        in.Skip(wire);
    }
  }
}

void ReadNode(Reader in, ObjectFields& f) {
  f.hasNode = true;
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    if ((tag >> 3) == 100) {
      Expect(tag & 7, Length);
      ReadPunchline(Reader(in.ReadLengthDelimited()), f);
    } else {
      in.Skip(tag & 7);
    }
  }
}

Tag ReadTagCondition(Reader in) {
  // Each occurrence starts a new Tag, because the field is repeated: occurrences add entries
  // instead of merging, and fields not written keep Tag's defaults.
  Tag t;
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
        Expect(wire, Varint);
        t.hash = in.ReadInt32();
        break;
      case 2:
        Expect(wire, Varint);
        t.inverse = in.ReadBool();
        break;
      default:
        in.Skip(wire);
    }
  }
  return t;
}

ObjectFields::RawCounter ReadCounterCondition(Reader in) {
  ObjectFields::RawCounter c;
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
        Expect(wire, Varint);
        c.hash = in.ReadInt32();
        break;
      case 2:
        Expect(wire, Varint);
        c.hasSymbol = true;
        c.symbol = in.ReadUInt32();
        break;
      case 3:
        Expect(wire, Varint);
        c.value = in.ReadInt32();
        break;
      default:
        in.Skip(wire);
    }
  }
  return c;
}

void ReadMask(Reader in, ObjectFields& f) {
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    // Without field 1 the flag stays false and BuildObject leaves the object's mask as it was
    // created.
    if ((tag >> 3) == 1) {
      Expect(tag & 7, Varint);
      f.hasMaskValue = true;
      f.maskValue = in.ReadInt32();
    } else {
      in.Skip(tag & 7);
    }
  }
}

void ReadObjectFields(Reader in, ObjectFields& f) {
  f.Reset();
  while (!in.AtEnd()) {
    // A key holds the field number above its low three bits: key 34 gives 34 >> 3 = 4 and 34 & 7 =
    // 2, an effect with a length-delimited payload.
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
        // A repeated int32 may come one value per key or packed, and both forms may be mixed; each
        // appends, so file order is kept. A packed varint cut off by the end of its payload throws
        // Declined.
        if (wire == Varint) {
          f.children.push_back(in.ReadInt32());
        } else {
          // Packed: the varints one after the other.
          Expect(wire, Length);
          for (Reader packed(in.ReadLengthDelimited()); !packed.AtEnd();) f.children.push_back(packed.ReadInt32());
        }
        break;
      case 2:
        Expect(wire, Length);
        f.tags.push_back(ReadTagCondition(Reader(in.ReadLengthDelimited())));
        break;
      case 3:
        Expect(wire, Length);
        f.counters.push_back(ReadCounterCondition(Reader(in.ReadLengthDelimited())));
        break;
      case 4:
        Expect(wire, Length);
        f.effects.push_back(in.ReadLengthDelimited());
        break;
      case 5:
        Expect(wire, Varint);
        f.isPlayerInput = in.ReadBool();
        break;
      case 6:
        Expect(wire, Varint);
        f.priority = in.ReadUInt32();
        break;
      case 7:
        Expect(wire, Varint);
        f.onlyOnce = in.ReadBool();
        break;
      case 8:
        Expect(wire, Length);
        ReadMask(Reader(in.ReadLengthDelimited()), f);
        break;
      case 100:
        Expect(wire, Length);
        ReadNode(Reader(in.ReadLengthDelimited()), f);
        break;
      default:
        in.Skip(wire);
    }
  }
}

template <class T>
T InRange(uint32_t value) {
  // Checked before the cast, which would otherwise wrap: a priority of 300 would become 44 in a
  // uint8_t.
  if (value > std::numeric_limits<T>::max()) throw Declined{};
  return static_cast<T>(value);
}

std::string Text(std::string_view text) { return std::string(text); }

// Chooses the class from the nesting found: no node is declined, a node alone gives Node, a
// punchline inside it gives Punchline, and a custom message inside that gives CustomPunchline.
std::unique_ptr<FictionObject> CreateObject(const ObjectFields& f) {
  if (!f.hasNode) throw Declined{};
  if (!f.hasPunchline) return std::make_unique<Node>();
  std::unique_ptr<Punchline> line;
  if (f.hasCustom) {
    auto custom = std::make_unique<CustomPunchline>();
    // InRange takes unsigned values, so this signed field is checked by hand; -1 passed there
    // would arrive as 4294967295 and be declined.
    if (f.recipient < std::numeric_limits<int8_t>::min() || f.recipient > std::numeric_limits<int8_t>::max())
      throw Declined{};
    custom->recipient = static_cast<int8_t>(f.recipient);
    if (f.skin) custom->skin = Text(*f.skin);
    if (f.appears) custom->appears = *f.appears;
    if (f.botPriority) custom->botPriority = InRange<uint8_t>(*f.botPriority);
    line = std::move(custom);
  } else {
    line = std::make_unique<Punchline>();
  }
  line->neutral = f.neutral;
  if (f.text) line->SetText(Text(*f.text));
  line->SetHasDynamicText(f.hasDynamicText);
  if (f.buttonText) line->SetButtonText(Text(*f.buttonText));
  return line;
}

// One effect that EffectCodec cannot read declines the whole file, not just its object.
std::shared_ptr<Effects::Effect> DecodeEffect(std::span<const uint8_t> bytes) {
  auto effect = EffectCodec::DecodeWire(bytes);
  if (!effect) throw Declined{};
  return std::move(*effect);
}

// Children are checked against the object count once the whole file is read, by the lowest and
// highest child any object names.
struct ChildRange {
  // These starting values describe an object list that names no children, and they pass the final
  // check in Decode.
  int32_t lowest = 0;
  int32_t highest = -1;
};

std::unique_ptr<IFictionObject> BuildObject(const ObjectFields& f, ChildRange& named) {
  auto obj = CreateObject(f);
  // Sized from the four counts up front, so the loops below fill the arrays by index; they must be
  // full before SetArrays moves them into the object.
  ObjectArrays arrays(f.children.size(), f.tags.size(), f.counters.size(), f.effects.size());
  const auto children = arrays.children();
  for (size_t i = 0; i < f.children.size(); ++i) {
    const int32_t child = f.children[i];
    // The child may come later in the file, so its index cannot be judged yet; only the extremes
    // are kept.
    named.lowest = std::min(named.lowest, child);
    named.highest = std::max(named.highest, child);
    children[i] = child;
  }
  std::copy(f.tags.begin(), f.tags.end(), arrays.tags().begin());
  const auto counters = arrays.counters();
  for (size_t i = 0; i < f.counters.size(); ++i) {
    const ObjectFields::RawCounter& raw = f.counters[i];
    counters[i].hash = raw.hash;
    if (raw.hasSymbol) counters[i].symbol = InRange<char16_t>(raw.symbol);
    counters[i].value = raw.value;
  }
  const auto effects = arrays.effects();
  for (size_t i = 0; i < f.effects.size(); ++i) effects[i] = DecodeEffect(f.effects[i]);
  obj->SetArrays(std::move(arrays));
  obj->SetIsPlayerInput(f.isPlayerInput);
  obj->SetPriority(InRange<uint8_t>(f.priority));
  obj->SetOnlyOnce(f.onlyOnce);
  if (f.hasMaskValue) obj->mask().SetValue(f.maskValue);
  return obj;
}

// The file's objects (field 1 of the root), counted before any is made: the object array is sized
// once (growing it would also make the allocator sort its free blocks on the way).
size_t CountObjects(std::span<const uint8_t> bytes) {
  size_t count = 0;
  for (Reader in(bytes); !in.AtEnd();) {
    const uint32_t tag = in.ReadTag();
    if ((tag >> 3) == 1) {
      Expect(tag & 7, Length);
      ++count;
    }
    // The object's payload is stepped over unread, so faults inside it surface in the second pass.
    in.Skip(tag & 7);
  }
  return count;
}

}  // namespace

std::optional<IStory::ObjectList> StoryWireDecoder::Decode(std::span<const uint8_t> bytes) {
  // Input above 2147483647 bytes is turned away before a byte is read.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  try {
    IStory::ObjectList objects;
    objects.reserve(CountObjects(bytes));
    ObjectFields fields;
    ChildRange named;
    for (Reader in(bytes); !in.AtEnd();) {
      const uint32_t tag = in.ReadTag();
      if ((tag >> 3) != 1) {
        in.Skip(tag & 7);
        continue;
      }
      Expect(tag & 7, Length);
      // Overwrites the fields of the previous object, so BuildObject must take all it needs before
      // the next turn of the loop.
      ReadObjectFields(Reader(in.ReadLengthDelimited()), fields);
      objects.push_back(BuildObject(fields, named));
    }
    // With 3 objects, children 0 to 2 pass, while 3 or -1 declines the file. The test for highest
    // >= 0 comes first because -1 cast to size_t is the largest value and would decline a story
    // without children.
    if (named.lowest < 0 || (named.highest >= 0 && static_cast<size_t>(named.highest) >= objects.size()))
      throw Declined{};
    return objects;
  } catch (const Declined&) {
    return std::nullopt;
  }
}

}  // namespace Quillmark
