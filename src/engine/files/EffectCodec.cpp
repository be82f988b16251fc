#include "engine/files/EffectCodec.h"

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
  bool defaultIsSet = false;
};

// The message field kind each engine type travels as.
struct WireKind {
  gp::FieldDescriptor::CppType type;
  bool repeated = false;
};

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
    static_assert(std::is_same_v<T, fx::MusicMode>);
    return {C::CPPTYPE_ENUM};
  }
}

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

  std::vector<MessageField> fields;

  template <class T>
  void Visit(std::string_view name, const T& defaultValue) {
    Add<T>(name, !IsZero(defaultValue));
  }
  void VisitText(std::string_view name, const fx::AddNeutralMessage&) { Add<std::string>(name, false); }

 private:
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
  const gp::FieldDescriptor* Next() { return m_fields[m_next++].descriptor; }
  const gp::FieldDescriptor* Present() {
    const gp::FieldDescriptor* f = Next();
    return m_reflection.HasField(m_message, f) ? f : nullptr;
  }
  const pb::PlayersMask& Mask(const gp::FieldDescriptor* f) const {
    return static_cast<const pb::PlayersMask&>(m_reflection.GetMessage(m_message, f));
  }

  const gp::Message& m_message;
  const gp::Reflection& m_reflection;
  const std::vector<MessageField>& m_fields;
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
  std::shared_ptr<fx::Effect> (*decode)(const gp::Message&, const std::vector<MessageField>&) = nullptr;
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
void EncodeAs(const fx::Effect& effect, gp::Message& message, const std::vector<MessageField>& fields) {
  ToMessage visitor(E::Name, message, fields);
  E::Fields(visitor, static_cast<const E&>(effect));
}

// Every class with a subtype field, by its field number and by its type; a class without one
// (UpdateBotPriority) lives in NETBinary story files only.
struct SubtypeCodecs {
  std::unordered_map<int, SubtypeCodec> byNumber;
  std::unordered_map<std::type_index, const SubtypeCodec*> byType;
};

const SubtypeCodecs& Codecs() {
  static const SubtypeCodecs codecs = [] {
    SubtypeCodecs all;
    const gp::OneofDescriptor& subtypes = *pb::Effect::descriptor()->FindOneofByName("subtype");
    fx::ForEachEffectClass([&]<class E>() {
      for (int i = 0; i < subtypes.field_count(); ++i) {
        const gp::FieldDescriptor* subtype = subtypes.field(i);
        if (subtype->message_type()->name() != E::Name) continue;
        FieldResolver resolver(*subtype->message_type());
        const E defaults;
        E::Fields(resolver, defaults);
        SubtypeCodec& codec = all.byNumber[subtype->number()];
        codec = {subtype, std::move(resolver.fields), &DecodeAs<E>, &EncodeAs<E>};
        all.byType.emplace(typeid(E), &codec);
      }
    });
    return all;
  }();
  return codecs;
}

}  // namespace

std::shared_ptr<Effects::Effect> EffectCodec::Decode(qm::story::Effect& message) {
  const auto found = Codecs().byNumber.find(static_cast<int>(message.subtype_case()));
  if (found == Codecs().byNumber.end())
    throw StoryFileError("no effect class: none of the fields 100 to 133 is present");
  const SubtypeCodec& codec = found->second;
  auto effect = codec.decode(message.GetReflection()->GetMessage(message, codec.subtype), codec.fields);
  effect->delayed = ToByte(message.delayed(), "delayed");
  return effect;
}

void EffectCodec::Encode(const Effects::Effect& effect, qm::story::Effect& message) {
  const auto found = Codecs().byType.find(typeid(effect));
  if (found == Codecs().byType.end())
    throw StoryFileError(std::string(effect.TypeName()) +
                         " has no subtype number: it can be saved in NETBinary story files only");
  const SubtypeCodec& codec = *found->second;
  codec.encode(effect, *message.GetReflection()->MutableMessage(&message, codec.subtype), codec.fields);
  if (effect.delayed != 0) message.set_delayed(effect.delayed);
}

}  // namespace Quillmark
