/*
 * Narrows wire integers to the engine's smaller types, with one template doing the check for each
 * of them, and moves mask values in and out of their message.
 */
#include "engine/files/WireValues.h"

#include <limits>

#include "engine/files/StoryFileError.h"
#include "formats/proto/players_mask.pb.h"

namespace Quillmark::WireValues {

namespace {

// T is the engine type and V the wire type. The limits of T are converted to V, so the comparison
// happens before anything is cut off: ToByte throws for 256 instead of returning 0, and 255
// passes.
template <class T, class V>
T Checked(V value, std::string_view field, std::string_view range) {
  if (value < static_cast<V>(std::numeric_limits<T>::min()) || value > static_cast<V>(std::numeric_limits<T>::max()))
    throw StoryFileError(std::string(field) + " is " + std::to_string(value) + ", outside " + std::string(range));
  return static_cast<T>(value);
}

}  // namespace

uint8_t ToByte(uint32_t value, std::string_view field) { return Checked<uint8_t>(value, field, "0..255"); }

int8_t ToSignedByte(int32_t value, std::string_view field) { return Checked<int8_t>(value, field, "-128..127"); }

int16_t ToShort(int32_t value, std::string_view field) { return Checked<int16_t>(value, field, "-32768..32767"); }

char16_t ToChar(uint32_t value, std::string_view field) {
  return Checked<char16_t>(value, field, "a UTF-16 code unit (0..65535)");
}

void MergeMask(const qm::story::PlayersMask& message, PlayersMask& into) {
  if (message.has_value()) into.SetValue(message.value());
}

void WriteMask(const PlayersMask& mask, qm::story::PlayersMask& message) { message.set_value(mask.value()); }

}  // namespace Quillmark::WireValues
