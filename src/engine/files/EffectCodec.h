#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace qm::story {
class Effect;
}

namespace Quillmark {

namespace Effects {
class Effect;
}

// Converts between effects of the catalogue and their story-file messages (an Effect message with
// the class's sub-message at its subtype number).
class EffectCodec {
 public:
  // Builds the effect named by the message's subtype field with its construction defaults, then
  // applies the fields present, as the class's field list names them. Throws StoryFileError (the
  // message names the field, not the file) when there is no subtype or a value is out of range.
  static std::shared_ptr<Effects::Effect> Decode(qm::story::Effect& message);
  // The same, straight from an Effect message's bytes, without the message; nothing when the
  // bytes are not in the forms read there or would not decode (the caller then parses the message
  // and calls Decode, which tells the fault).
  static std::optional<std::shared_ptr<Effects::Effect>> DecodeWire(std::span<const uint8_t> bytes);

  // Fills an empty message. Fields at zero, false or absent are left out, except fields whose
  // construction default is not zero, which are always written so that they read back as written.
  // Throws StoryFileError for an effect class without a subtype number (UpdateBotPriority).
  static void Encode(const Effects::Effect& effect, qm::story::Effect& message);
};

}  // namespace Quillmark
