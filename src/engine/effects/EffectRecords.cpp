/*
 * Turns effects into class records and back. Encoding tries the catalogue's classes in turn until
 * one matches the effect, then lets that class's Fields walk its members through a visitor that
 * copies each into a RecordBuilder. Decoding is handed over to NrbfStoryCodec, so the record names
 * and member kinds written here must stay those that it reads.
 */
#include "engine/effects/EffectRecords.h"

#include <string>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/RecordBuilder.h"

namespace Quillmark::Effects {

namespace {

using Nrbf::Value;

// Writes each field as the member of the record that story files and saves hold.
class ToRecord {
 public:
  explicit ToRecord(RecordBuilder& record) : m_record(record) {}

  void Visit(const char* name, const std::string& value) { m_record.String(name, value); }
  void Visit(const char* name, const std::optional<std::string>& value) { m_record.String(name, value); }
  void Visit(const char* name, int32_t value) { m_record.Int(name, value); }
  void Visit(const char* name, uint8_t value) { m_record.Byte(name, value); }
  void Visit(const char* name, bool value) { m_record.Bool(name, value); }
  void Visit(const char* name, float value) { m_record.Float(name, value); }
  void Visit(const char* name, char16_t value) { m_record.Char(name, value); }
  void Visit(const char* name, const std::vector<int32_t>& values) { m_record.Ints(name, values); }
  void Visit(const char* name, const PlayersMask& mask) { m_record.Mask(name, mask); }
  void Visit(const char* name, const std::optional<PlayersMask>& mask) { m_record.Mask(name, mask); }
  // An enumeration member is recorded as its underlying Int32.
  void Visit(const char* name, MusicMode mode) { m_record.Int(name, static_cast<int32_t>(mode)); }
  void VisitText(const char* name, const AddNeutralMessage& message) { m_record.String(name, message.text()); }

 private:
  RecordBuilder& m_record;
};

template <class E>
bool TryEncode(const Effect& effect, Value& out) {
  // The cast gives null for another class, which leaves out untouched so that the next class can
  // be tried.
  const auto* typed = dynamic_cast<const E*>(&effect);
  if (!typed) return false;
  RecordBuilder record;
  // The delay is written first and by hand, as a member of the base class; what follows keeps the
  // order of E::Fields.
  record.Byte("delayed", typed->delayed);
  ToRecord visitor(record);
  E::Fields(visitor, *typed);
  out = std::move(record).Build("Quillmark.Effects." + std::string(E::Name));
  return true;
}

}  // namespace

Value EncodeEffectRecord(const Effect& effect) {
  Value out;
  bool encoded = false;
  // Once one class has matched, the short-circuit keeps TryEncode from running for the rest, so
  // out is not overwritten.
  ForEachEffectClass([&]<class E>() { encoded = encoded || TryEncode<E>(effect, out); });
  if (!encoded) throw Nrbf::Error("the effect " + std::string(effect.TypeName()) + " has no saved form");
  return out;
}

std::shared_ptr<Effect> DecodeEffectRecord(const Value& record) { return NrbfStoryCodec::DecodeEffect(record); }

}  // namespace Quillmark::Effects
