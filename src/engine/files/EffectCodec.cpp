/*
 * Turns effects into protocol-buffers messages and back, and can also build an effect straight
 * from a message's bytes. Each effect class lists its fields through its static Fields function,
 * and the visitors here (one to resolve the schema, two to read, one to write) are passed through
 * that list. Codecs() runs the resolver once per class and keeps the message fields it found in
 * visiting order. After that, the readers and the writer match values to fields by position alone,
 * so a visitor must take exactly one slot per visited field.
 */
#include "engine/files/EffectCodec.h"

#include <bit>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/WireReader.h"
#include "engine/files/WireValues.h"
#include "formats/proto/effects.pb.h"
#include "formats/proto/players_mask.pb.h"

namespace Quillmark {

namespace {

namespace pb = qm::story;
namespace fx = Effects;
namespace gp = google::protobuf;
using namespace WireValues;

// One saved field of a class as its sub-message holds it: the message field of the same name, and
// whether the class's construction default is not zero (such a field is always written, so that it
// reads back as written).
struct MessageField {
  const gp::FieldDescriptor* descriptor = nullptr;
  // With a default of 1, a value of 0 left out of the message would come back as 1; this flag
  // makes the writer store the 0.
  bool defaultIsSet = false;
};

// The message field kind each engine type travels as.
struct WireKind {
  gp::FieldDescriptor::CppType type;
  bool repeated = false;
};

// Chosen at compile time from the C++ type. The schema has no 8-bit or 16-bit integers, so uint8_t
// and char16_t travel as uint32 and are narrowed through ToByte and ToChar when read.
template <class T>
constexpr WireKind KindOf() {
  using C = gp::FieldDescriptor;
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>)
    return {C::CPPTYPE_STRING};
  else if constexpr (std::is_same_v<T, int32_t>)
    return {C::CPPTYPE_INT32};
  else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, char16_t>)
    return {C::CPPTYPE_UINT32};
  else if constexpr (std::is_same_v<T, bool>)
    return {C::CPPTYPE_BOOL};
  else if constexpr (std::is_same_v<T, float>)
    return {C::CPPTYPE_FLOAT};
  else if constexpr (std::is_same_v<T, std::vector<int32_t>>)
    return {C::CPPTYPE_INT32, true};
  else if constexpr (std::is_same_v<T, PlayersMask> || std::is_same_v<T, std::optional<PlayersMask>>)
    return {C::CPPTYPE_MESSAGE};
  else {
    // A field type that no branch above handles stops the build here, so a new type in the
    // catalogue needs a branch here as well as Visit overloads in the visitors.
    static_assert(std::is_same_v<T, fx::MusicMode>);
    return {C::CPPTYPE_ENUM};
  }
}

// Decides what the writer may leave out. An optional counts as zero only when it is empty: one
// holding "" or a mask of value 0 is not zero. For floats, -0.0 equals 0 and so counts as zero,
// while NaN does not.
template <class T>
bool IsZero(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<int32_t>>)
    return value.empty();
  else if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::optional<PlayersMask>>)
    return !value.has_value();
  else if constexpr (std::is_same_v<T, PlayersMask>)
    return value.value() == 0;
  else
    return value == T{};
}

// Finds the message field of each name the class visits, checks that it can hold the engine's
// type, and reads the class's defaults. A mismatch is a fault of the schema or the catalogue.
class FieldResolver {
 public:
  explicit FieldResolver(const gp::Descriptor& message) : m_message(message) {}

  // One entry per visited field, in visiting order. FromMessage, ToMessage and the wire values all
  // index by this order.
  std::vector<MessageField> fields;

  // The value passed in comes from a default-constructed effect, which is how the non-zero
  // defaults become known.
  template <class T>
  void Visit(std::string_view name, const T& defaultValue) {
    Add<T>(name, !IsZero(defaultValue));
  }
  void VisitText(std::string_view name, const fx::AddNeutralMessage&) { Add<std::string>(name, false); }

 private:
  // Throws std::logic_error rather than StoryFileError, so DecodeWire does not swallow a mismatch
  // between schema and catalogue as if the bytes were bad. The repeated flag is compared too,
  // because a list and a single int32 have the same CppType.
  template <class T>
  void Add(std::string_view name, bool defaultIsSet) {
    const gp::FieldDescriptor* field = m_message.FindFieldByName(std::string(name));
    constexpr WireKind kind = KindOf<T>();
    if (!field || field->cpp_type() != kind.type || field->is_repeated() != kind.repeated)
      throw std::logic_error("the story-file message " + m_message.name() + " has no field \"" + std::string(name) +
                             "\" of the effect's type");
    fields.push_back({field, defaultIsSet});
  }

  const gp::Descriptor& m_message;
};

// Reading: the fields the message holds are applied over the construction defaults.
class FromMessage {
 public:
  FromMessage(const gp::Message& message, const std::vector<MessageField>& fields)
      : m_message(message), m_reflection(*message.GetReflection()), m_fields(fields) {}

  void Visit(std::string_view, std::string& value) {
    if (const auto* f = Present()) value = m_reflection.GetString(m_message, f);
  }
  // Unlike the plain string above, an absent field clears the value, so a text set by the
  // constructor does not survive a message without the field.
  void Visit(std::string_view, std::optional<std::string>& value) {
    const auto* f = Present();
    value = f ? std::optional(m_reflection.GetString(m_message, f)) : std::nullopt;
  }
  void Visit(std::string_view, int32_t& value) {
    if (const auto* f = Present()) value = m_reflection.GetInt32(m_message, f);
  }
  void Visit(std::string_view name, uint8_t& value) {
    if (const auto* f = Present()) value = ToByte(m_reflection.GetUInt32(m_message, f), name);
  }
  void Visit(std::string_view, bool& value) {
    if (const auto* f = Present()) value = m_reflection.GetBool(m_message, f);
  }
  void Visit(std::string_view, float& value) {
    if (const auto* f = Present()) value = m_reflection.GetFloat(m_message, f);
  }
  void Visit(std::string_view name, char16_t& value) {
    if (const auto* f = Present()) value = ToChar(m_reflection.GetUInt32(m_message, f), name);
  }
  // Uses Next rather than Present because reflection has no presence for repeated fields: HasField
  // may not be called on them. The list is cleared first, so default elements never mix with those
  // of the file.
  void Visit(std::string_view, std::vector<int32_t>& values) {
    const gp::FieldDescriptor* f = Next();
    const int count = m_reflection.FieldSize(m_message, f);
    values.clear();
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(m_reflection.GetRepeatedInt32(m_message, f, i));
  }
  void Visit(std::string_view, PlayersMask& mask) {
    if (const auto* f = Present()) MergeMask(Mask(f), mask);
  }
  void Visit(std::string_view, std::optional<PlayersMask>& mask) {
    if (const auto* f = Present()) mask = ReadMask(Mask(f));
  }
  void Visit(std::string_view, fx::MusicMode& mode) {
    // A mode number the schema does not know stays an unknown field, and the default mode holds.
    if (const auto* f = Present()) mode = static_cast<fx::MusicMode>(m_reflection.GetEnumValue(m_message, f));
  }
  void VisitText(std::string_view, fx::AddNeutralMessage& message) {
    const auto* f = Present();
    message.SetText(f ? std::optional(m_reflection.GetString(m_message, f)) : std::nullopt);
  }

 private:
  // Must run once per visited field, even when the field turns out to be absent. A skipped or
  // doubled call would make every later field of the class read through its neighbour's
  // descriptor.
  const gp::FieldDescriptor* Next() { return m_fields[m_next++].descriptor; }
  const gp::FieldDescriptor* Present() {
    const gp::FieldDescriptor* f = Next();
    return m_reflection.HasField(m_message, f) ? f : nullptr;
  }
  // The resolver checks only that the field is a message, not which one; the cast relies on the
  // schema declaring these fields as PlayersMask.
  const pb::PlayersMask& Mask(const gp::FieldDescriptor* f) const {
    return static_cast<const pb::PlayersMask&>(m_reflection.GetMessage(m_message, f));
  }

  const gp::Message& m_message;
  const gp::Reflection& m_reflection;
  const std::vector<MessageField>& m_fields;
  size_t m_next = 0;
};

// Reading straight from the wire: a class's fields as its sub-message's bytes hold them, in the
// class's visiting order. Values follow the message rules: the last value of a field wins, a
// repeated field gathers its values, a mask sub-message written twice merges, an enum value the
// schema does not know leaves the field as it was.
struct WireValue {
  // Tells a field written as 0 from one that was not written. It stays false for repeated fields,
  // whose content is in ints alone.
  bool present = false;
  uint64_t raw = 0;  // a varint, or a fixed32's bits
  // A view, not a copy. The bytes behind it must stay alive until FromWire has copied the text
  // into the effect.
  std::string_view text;
  std::vector<int32_t> ints;
  // Separate from present, since a mask sub-message can be there without its value field.
  bool maskHasValue = false;
  int32_t maskValue = 0;
};

// Adds to what value already holds, so a second mask sub-message overrides the number only if it
// carries one. A tag packs the field number above three bits of wire type: tag 8 gives 8 >> 3 = 1
// and 8 & 7 = 0, which is field 1 as a varint.
void ReadMaskInto(Wire::Reader in, WireValue& value) {
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    if ((tag >> 3) == 1) {
      Wire::Expect(tag & 7, Wire::Varint);
      value.maskHasValue = true;
      value.maskValue = in.ReadInt32();
    } else {
      in.Skip(tag & 7);
    }
  }
}

// Reads one occurrence of a field whose tag has already been consumed. Calling it again for the
// same field overwrites a single value and appends to a list.
void ReadField(Wire::Reader& in, uint32_t wire, const gp::FieldDescriptor& field, WireValue& value) {
  using C = gp::FieldDescriptor;
  if (field.is_repeated()) {
    // Repeated int32 only (the catalogue's lists), packed or not.
    if (wire == Wire::Varint) {
      value.ints.push_back(in.ReadInt32());
    } else {
      Wire::Expect(wire, Wire::Length);
      // A packed list is one length-delimited block of varints: a block with the bytes 01 02 03
      // yields three elements. The inner reader ends with the block, so it cannot run on into the
      // next field.
      for (Wire::Reader packed(in.ReadLengthDelimited()); !packed.AtEnd();) value.ints.push_back(packed.ReadInt32());
    }
    return;
  }
  switch (field.cpp_type()) {
    case C::CPPTYPE_STRING:
      Wire::Expect(wire, Wire::Length);
      value.text = in.ReadText();
      break;
    case C::CPPTYPE_MESSAGE:
      Wire::Expect(wire, Wire::Length);
      ReadMaskInto(Wire::Reader(in.ReadLengthDelimited()), value);
      break;
    case C::CPPTYPE_FLOAT:
      Wire::Expect(wire, Wire::Fixed32);
      value.raw = in.ReadFixed32();
      break;
    case C::CPPTYPE_ENUM: {
      Wire::Expect(wire, Wire::Varint);
      const int32_t number = in.ReadInt32();
      // Returns before present is set, so an earlier known value, or else the class default, stays
      // in force. The number has been consumed by then, which leaves the reader at the next tag.
      if (!field.enum_type()->FindValueByNumber(number)) return;
      value.raw = static_cast<uint32_t>(number);
      break;
    }
    // Covers int32, uint32 and bool. All 64 bits are kept here and FromWire narrows them according
    // to the type of the engine field.
    default:
      Wire::Expect(wire, Wire::Varint);
      value.raw = in.ReadVarint();
  }
  value.present = true;
}

// The counterpart of FromMessage for values gathered by ReadSubtype; the two must give the same
// effect for the same bytes. It refers to the vector without copying it.
class FromWire {
 public:
  explicit FromWire(const std::vector<WireValue>& values) : m_values(values) {}

  void Visit(std::string_view, std::string& value) {
    if (const auto* v = Present()) value = std::string(v->text);
  }
  void Visit(std::string_view, std::optional<std::string>& value) {
    const auto* v = Present();
    value = v ? std::optional(std::string(v->text)) : std::nullopt;
  }
  void Visit(std::string_view, int32_t& value) {
    // A negative int32 is written as a varint sign-extended to 64 bits. For -1 all 64 bits are
    // set, and the low 32 bits give -1 again.
    if (const auto* v = Present()) value = static_cast<int32_t>(static_cast<uint32_t>(v->raw));
  }
  void Visit(std::string_view name, uint8_t& value) {
    // Cut to 32 bits first, as a message parser does for uint32, and only then range-checked by
    // ToByte.
    if (const auto* v = Present()) value = ToByte(static_cast<uint32_t>(v->raw), name);
  }
  void Visit(std::string_view, bool& value) {
    // Tests all 64 bits: cutting to 32 first would turn a varint of 4294967296 into false.
    if (const auto* v = Present()) value = v->raw != 0;
  }
  void Visit(std::string_view, float& value) {
    if (const auto* v = Present()) value = std::bit_cast<float>(static_cast<uint32_t>(v->raw));
  }
  void Visit(std::string_view name, char16_t& value) {
    if (const auto* v = Present()) value = ToChar(static_cast<uint32_t>(v->raw), name);
  }
  // Replaces the default list even when nothing was written, as FromMessage does.
  void Visit(std::string_view, std::vector<int32_t>& values) { values = m_values[m_next++].ints; }
  void Visit(std::string_view, PlayersMask& mask) {
    if (const auto* v = Present(); v && v->maskHasValue) mask.SetValue(v->maskValue);
  }
  // A sub-message without a value still makes the mask present, as a default PlayersMask; for the
  // plain mask above it leaves the default alone.
  void Visit(std::string_view, std::optional<PlayersMask>& mask) {
    if (const auto* v = Present()) mask = v->maskHasValue ? PlayersMask(v->maskValue) : PlayersMask();
  }
  void Visit(std::string_view, fx::MusicMode& mode) {
    if (const auto* v = Present()) mode = static_cast<fx::MusicMode>(static_cast<int32_t>(v->raw));
  }
  void VisitText(std::string_view, fx::AddNeutralMessage& message) {
    const auto* v = Present();
    message.SetText(v ? std::optional(std::string(v->text)) : std::nullopt);
  }

 private:
  // Moves on to the next slot whether or not the value is present, which keeps later fields
  // aligned.
  const WireValue* Present() {
    const WireValue& v = m_values[m_next++];
    return v.present ? &v : nullptr;
  }

  const std::vector<WireValue>& m_values;
  size_t m_next = 0;
};

// Writing: zero, false and absent are left out, fields with a non-zero default always written.
class ToMessage {
 public:
  ToMessage(std::string_view className, gp::Message& message, const std::vector<MessageField>& fields)
      : m_className(className), m_message(message), m_reflection(*message.GetReflection()), m_fields(fields) {}

  void Visit(std::string_view, const std::string& value) {
    if (const auto* f = Written(value)) m_reflection.SetString(&m_message, f, value);
  }
  void Visit(std::string_view, const std::optional<std::string>& value) {
    if (const auto* f = Written(value)) m_reflection.SetString(&m_message, f, *value);
  }
  void Visit(std::string_view, int32_t value) {
    if (const auto* f = Written(value)) m_reflection.SetInt32(&m_message, f, value);
  }
  void Visit(std::string_view, uint8_t value) {
    if (const auto* f = Written(value)) m_reflection.SetUInt32(&m_message, f, value);
  }
  void Visit(std::string_view, bool value) {
    if (const auto* f = Written(value)) m_reflection.SetBool(&m_message, f, value);
  }
  void Visit(std::string_view, float value) {
    if (const auto* f = Written(value)) m_reflection.SetFloat(&m_message, f, value);
  }
  void Visit(std::string_view, char16_t value) {
    if (const auto* f = Written(value)) m_reflection.SetUInt32(&m_message, f, value);
  }
  // The default flag is not needed for lists: an empty one writes nothing, and both readers then
  // replace the default list with an empty one.
  void Visit(std::string_view, const std::vector<int32_t>& values) {
    const gp::FieldDescriptor* f = Next().descriptor;
    for (int32_t value : values) m_reflection.AddInt32(&m_message, f, value);
  }
  void Visit(std::string_view, const PlayersMask& mask) {
    if (const auto* f = Written(mask)) WriteMask(mask, Mask(f));
  }
  void Visit(std::string_view, const std::optional<PlayersMask>& mask) {
    if (const auto* f = Written(mask)) WriteMask(*mask, Mask(f));
  }
  // Checked before anything is stored, because a number unknown to the schema would be ignored on
  // reading and the default mode would silently take its place.
  void Visit(std::string_view name, fx::MusicMode mode) {
    const auto number = static_cast<int>(mode);
    if (!pb::MusicMode_IsValid(number))
      throw StoryFileError(std::string(m_className) + ": " + std::string(name) + " " + std::to_string(number) +
                           " is not a music mode");
    if (const auto* f = Written(mode)) m_reflection.SetEnumValue(&m_message, f, number);
  }
  void VisitText(std::string_view name, const fx::AddNeutralMessage& message) { Visit(name, message.text()); }

 private:
  const MessageField& Next() { return m_fields[m_next++]; }
  // Takes the field's slot and returns null when the value is to be left out. With a default of 0
  // a value of 0 gives null; with a default of 1 the same 0 gives the descriptor and is written.
  template <class T>
  const gp::FieldDescriptor* Written(const T& value) {
    const MessageField& field = Next();
    return field.defaultIsSet || !IsZero(value) ? field.descriptor : nullptr;
  }
  pb::PlayersMask& Mask(const gp::FieldDescriptor* f) {
    return static_cast<pb::PlayersMask&>(*m_reflection.MutableMessage(&m_message, f));
  }

  std::string_view m_className;
  gp::Message& m_message;
  const gp::Reflection& m_reflection;
  const std::vector<MessageField>& m_fields;
  size_t m_next = 0;
};

// A class that story files can carry: its subtype field and its fields in visiting order.
struct SubtypeCodec {
  const gp::FieldDescriptor* subtype = nullptr;
  std::vector<MessageField> fields;
  // These three functions are instantiated for the same class as fields. Passing them the field
  // list or values of another codec would misread the positions.
  std::shared_ptr<fx::Effect> (*decode)(const gp::Message&, const std::vector<MessageField>&) = nullptr;
  std::shared_ptr<fx::Effect> (*decodeWire)(const std::vector<WireValue>&) = nullptr;
  void (*encode)(const fx::Effect&, gp::Message&, const std::vector<MessageField>&) = nullptr;
};

template <class E>
std::shared_ptr<fx::Effect> DecodeAs(const gp::Message& message, const std::vector<MessageField>& fields) {
  auto effect = std::make_shared<E>();
  FromMessage visitor(message, fields);
  E::Fields(visitor, *effect);
  return effect;
}

template <class E>
std::shared_ptr<fx::Effect> DecodeWireAs(const std::vector<WireValue>& values) {
  auto effect = std::make_shared<E>();
  FromWire visitor(values);
  E::Fields(visitor, *effect);
  return effect;
}

// The cast is unchecked. It holds because Encode picks the codec by the effect's exact dynamic
// type.
template <class E>
void EncodeAs(const fx::Effect& effect, gp::Message& message, const std::vector<MessageField>& fields) {
  ToMessage visitor(E::Name, message, fields);
  E::Fields(visitor, static_cast<const E&>(effect));
}

// Every class with a subtype field, by its field number and by its type; a class without one
// (UpdateBotPriority) lives in NETBinary story files only.
struct SubtypeCodecs {
  std::unordered_map<int, SubtypeCodec> byNumber;
  // Points at the entries of byNumber. An unordered_map keeps its elements in place when it grows
  // or is moved, so these pointers survive both the filling and the return of the table.
  std::unordered_map<std::type_index, const SubtypeCodec*> byType;
};

// Built on the first call. Initialization of a local static runs once even if several threads
// arrive together, and the table is only read afterwards.
const SubtypeCodecs& Codecs() {
  static const SubtypeCodecs codecs = [] {
    SubtypeCodecs all;
    const gp::OneofDescriptor& subtypes = *pb::Effect::descriptor()->FindOneofByName("subtype");
    fx::ForEachEffectClass([&]<class E>() {
      for (int i = 0; i < subtypes.field_count(); ++i) {
        const gp::FieldDescriptor* subtype = subtypes.field(i);
        // Class and sub-message are paired by name. A class that matches none gets no entry here,
        // and Encode refuses it later.
        if (subtype->message_type()->name() != E::Name) continue;
        FieldResolver resolver(*subtype->message_type());
        const E defaults;
        E::Fields(resolver, defaults);
        SubtypeCodec& codec = all.byNumber[subtype->number()];
        codec = {subtype, std::move(resolver.fields), &DecodeAs<E>, &DecodeWireAs<E>, &EncodeAs<E>};
        all.byType.emplace(typeid(E), &codec);
      }
    });
    return all;
  }();
  return codecs;
}

}  // namespace

std::shared_ptr<Effects::Effect> EffectCodec::Decode(qm::story::Effect& message) {
  // With no subtype set, subtype_case() is 0, which is never a field number, so the lookup fails
  // and the error below is thrown.
  const auto found = Codecs().byNumber.find(static_cast<int>(message.subtype_case()));
  if (found == Codecs().byNumber.end())
    throw StoryFileError("no effect class: none of the fields 100 to 133 is present");
  const SubtypeCodec& codec = found->second;
  auto effect = codec.decode(message.GetReflection()->GetMessage(message, codec.subtype), codec.fields);
  effect->delayed = ToByte(message.delayed(), "delayed");
  return effect;
}

namespace {

// One written subtype's fields into the values of its class's fields.
void ReadSubtype(Wire::Reader in, const SubtypeCodec& codec, std::vector<WireValue>& values) {
  const gp::Descriptor& subtype = *codec.subtype->message_type();
  while (!in.AtEnd()) {
    const uint32_t tag = in.ReadTag();
    const int number = static_cast<int>(tag >> 3);
    size_t i = 0;
    while (i < codec.fields.size() && codec.fields[i].descriptor->number() != number) ++i;
    if (i < codec.fields.size()) {
      ReadField(in, tag & 7, *codec.fields[i].descriptor, values[i]);
    } else if (subtype.FindFieldByNumber(number)) {
      // The schema knows this field but the class does not visit it. The bytes are left to the
      // full message parser instead of being skipped like an unknown number.
      throw Wire::Declined{};
    } else {
      in.Skip(tag & 7);
    }
  }
}

}  // namespace

std::optional<std::shared_ptr<Effects::Effect>> EffectCodec::DecodeWire(std::span<const uint8_t> bytes) {
  const gp::Descriptor& effectMessage = *pb::Effect::descriptor();
  try {
    // Kept at 32 bits until the range test below: narrowed at once, 256 would become 0 and pass.
    uint32_t delayed = 0;
    const SubtypeCodec* codec = nullptr;
    std::vector<WireValue> values;
    for (Wire::Reader in(bytes); !in.AtEnd();) {
      const uint32_t tag = in.ReadTag();
      const int number = static_cast<int>(tag >> 3);
      if (number == 1) {
        Wire::Expect(tag & 7, Wire::Varint);
        delayed = in.ReadUInt32();
        continue;
      }
      if (!effectMessage.FindFieldByNumber(number)) {
        in.Skip(tag & 7);
        continue;
      }
      // A subtype: another one written later replaces it, the same one written again merges. Each
      // is read as it comes, as the message parser reads (and checks) a replaced one too.
      const auto found = Codecs().byNumber.find(number);
      // A field of the Effect message that is neither the delay nor a subtype with a class is not
      // interpreted here.
      if (found == Codecs().byNumber.end()) throw Wire::Declined{};
      Wire::Expect(tag & 7, Wire::Length);
      // Comparing addresses is enough, since each codec has one fixed place in the table. On a
      // change of subtype the values gathered for the previous one are dropped.
      if (codec != &found->second) {
        codec = &found->second;
        values.assign(codec->fields.size(), WireValue{});
      }
      ReadSubtype(Wire::Reader(in.ReadLengthDelimited()), *codec, values);
    }
    if (!codec || delayed > 255) return std::nullopt;
    // Narrowing can throw StoryFileError here, for example for 300 in a byte field; the handler
    // below turns that into an empty result.
    auto effect = codec->decodeWire(values);
    effect->delayed = static_cast<uint8_t>(delayed);
    return effect;
  } catch (const Wire::Declined&) {
    return std::nullopt;
  } catch (const StoryFileError&) {
    return std::nullopt;
  }
}

void EffectCodec::Encode(const Effects::Effect& effect, qm::story::Effect& message) {
  // typeid on the reference gives the dynamic type, so the match is exact: a class derived from a
  // listed one is not found through its base.
  const auto found = Codecs().byType.find(typeid(effect));
  if (found == Codecs().byType.end())
    throw StoryFileError(std::string(effect.TypeName()) +
                         " has no subtype number: it can be saved in NETBinary story files only");
  const SubtypeCodec& codec = *found->second;
  // MutableMessage selects the subtype even if no field follows. An effect with only omitted
  // fields is thus stored as an empty sub-message and keeps its class.
  codec.encode(effect, *message.GetReflection()->MutableMessage(&message, codec.subtype), codec.fields);
  if (effect.delayed != 0) message.set_delayed(effect.delayed);
}

}  // namespace Quillmark
