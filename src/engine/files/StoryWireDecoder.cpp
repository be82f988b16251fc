#include "engine/files/StoryWireDecoder.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>

#include "engine/effects/Effect.h"
#include "engine/files/EffectCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/ObjectArrays.h"
#include "formats/proto/effects.pb.h"

namespace Quillmark {

namespace {

// Thrown inside the reader when the bytes are not in the forms it decodes; never leaves the file.
struct Declined {};

enum WireType : uint32_t { Varint = 0, Fixed64 = 1, Length = 2, Fixed32 = 5 };

// Effects are parsed on their own, two messages below the file's root; the parser's nesting limit
// is kept lower than what they would have left in the whole file's parse, so that nothing refused
// there is accepted here.
constexpr int kEffectNestingLimit = 90;

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

  bool AtEnd() const { return m_p == m_end; }

  // At most ten bytes, as the format allows; bits beyond 64 are dropped, as the parser drops them.
  uint64_t ReadVarint() {
    if (m_p != m_end && *m_p < 0x80) return *m_p++;
    uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (m_p == m_end) throw Declined{};
      const uint8_t byte = *m_p++;
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    throw Declined{};
  }
  // 32-bit fields take the low 32 bits of the varint (negative int32 values travel as ten bytes).
  int32_t ReadInt32() { return static_cast<int32_t>(static_cast<uint32_t>(ReadVarint())); }
  uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadVarint()); }
  bool ReadBool() { return ReadVarint() != 0; }

  // A field's key: its number (never 0) and wire type, in at most five bytes.
  uint32_t ReadTag() {
    const uint32_t tag = ReadVarint32();
    if ((tag >> 3) == 0) throw Declined{};
    return tag;
  }

  std::span<const uint8_t> ReadLengthDelimited() {
    const uint32_t size = ReadVarint32();
    if (size > static_cast<size_t>(m_end - m_p)) throw Declined{};
    const std::span<const uint8_t> payload(m_p, size);
    m_p += size;
    return payload;
  }
  std::string_view ReadText() {
    const auto payload = ReadLengthDelimited();
    return {reinterpret_cast<const char*>(payload.data()), payload.size()};
  }

  // An unknown field; groups and the reserved wire types are declined.
  void Skip(uint32_t wireType) {
    switch (wireType) {
      case Varint:
        ReadVarint();
        return;
      case Fixed64:
        Advance(8);
        return;
      case Length:
        ReadLengthDelimited();
        return;
      case Fixed32:
        Advance(4);
        return;
      default:
        throw Declined{};
    }
  }

 private:
  void Advance(size_t bytes) {
    if (bytes > static_cast<size_t>(m_end - m_p)) throw Declined{};
    m_p += bytes;
  }

  // Keys and lengths: five bytes at most, the value within 32 bits (the parser refuses longer
  // forms of them, though not of values).
  uint32_t ReadVarint32() {
    if (m_p != m_end && *m_p < 0x80) return *m_p++;
    uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (m_p == m_end) throw Declined{};
      const uint8_t byte = *m_p++;
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) {
        if (value > std::numeric_limits<uint32_t>::max()) throw Declined{};
        return static_cast<uint32_t>(value);
      }
    }
    throw Declined{};
  }

  const uint8_t* m_p;
  const uint8_t* m_end;
};

// The fields of one field number: read when the wire type is the field's own, declined when it is
// another, skipped when the number is not the message's.
void Expect(uint32_t wireType, uint32_t expected) {
  if (wireType != expected) throw Declined{};
}

// One object's fields as the wire holds them. Optional fields keep the last value written and
// sub-messages written twice merge, as the format says; the arrays are kept between objects.
struct ObjectFields {
  struct RawCounter {
    int32_t hash = 0;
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

  bool hasNode = false;
  bool hasPunchline = false;
  bool neutral = false;
  std::optional<std::string_view> text;
  bool hasDynamicText = false;
  std::optional<std::string_view> buttonText;

  bool hasCustom = false;
  int32_t recipient = 0;
  std::optional<std::string_view> skin;
  std::optional<bool> appears;
  std::optional<uint32_t> botPriority;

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
    const uint32_t tag = in.ReadTag();
    const uint32_t wire = tag & 7;
    switch (tag >> 3) {
      case 1:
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
  if (value > std::numeric_limits<T>::max()) throw Declined{};
  return static_cast<T>(value);
}

std::string Text(std::string_view text) { return std::string(text); }

std::unique_ptr<FictionObject> CreateObject(const ObjectFields& f) {
  if (!f.hasNode) throw Declined{};
  if (!f.hasPunchline) return std::make_unique<Node>();
  std::unique_ptr<Punchline> line;
  if (f.hasCustom) {
    auto custom = std::make_unique<CustomPunchline>();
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

std::shared_ptr<Effects::Effect> DecodeEffect(std::span<const uint8_t> bytes, google::protobuf::Arena& arena) {
  auto* message = google::protobuf::Arena::CreateMessage<qm::story::Effect>(&arena);
  google::protobuf::io::CodedInputStream input(bytes.data(), static_cast<int>(bytes.size()));
  input.SetRecursionLimit(kEffectNestingLimit);
  if (!message->MergeFromCodedStream(&input) || !input.ConsumedEntireMessage()) throw Declined{};
  try {
    return EffectCodec::Decode(*message);
  } catch (const StoryFileError&) {
    throw Declined{};
  }
}

// Children are checked against the object count once the whole file is read, by the lowest and
// highest child any object names.
struct ChildRange {
  int32_t lowest = 0;
  int32_t highest = -1;
};

std::unique_ptr<IFictionObject> BuildObject(const ObjectFields& f, ChildRange& named, google::protobuf::Arena& arena) {
  auto obj = CreateObject(f);
  ObjectArrays arrays(f.children.size(), f.tags.size(), f.counters.size(), f.effects.size());
  const auto children = arrays.children();
  for (size_t i = 0; i < f.children.size(); ++i) {
    const int32_t child = f.children[i];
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
  for (size_t i = 0; i < f.effects.size(); ++i) effects[i] = DecodeEffect(f.effects[i], arena);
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
    in.Skip(tag & 7);
  }
  return count;
}

}  // namespace

std::optional<IStory::ObjectList> StoryWireDecoder::Decode(std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  try {
    IStory::ObjectList objects;
    objects.reserve(CountObjects(bytes));
    google::protobuf::ArenaOptions options;
    options.start_block_size = 16 * 1024;
    options.max_block_size = 256 * 1024;
    google::protobuf::Arena arena(options);
    ObjectFields fields;
    ChildRange named;
    for (Reader in(bytes); !in.AtEnd();) {
      const uint32_t tag = in.ReadTag();
      if ((tag >> 3) != 1) {
        in.Skip(tag & 7);
        continue;
      }
      Expect(tag & 7, Length);
      ReadObjectFields(Reader(in.ReadLengthDelimited()), fields);
      objects.push_back(BuildObject(fields, named, arena));
    }
    if (named.lowest < 0 || (named.highest >= 0 && static_cast<size_t>(named.highest) >= objects.size()))
      throw Declined{};
    return objects;
  } catch (const Declined&) {
    return std::nullopt;
  }
}

}  // namespace Quillmark
