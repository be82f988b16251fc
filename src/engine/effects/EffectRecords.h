#pragma once

#include <memory>

#include "engine/effects/Effect.h"
#include "formats/nrbf/Value.h"

// Effects as records of the binary object format, as game saves keep the queued ones: one class
// record "Quillmark.Effects.<Class>" per effect with `delayed` and the class's own fields.
namespace Quillmark::Effects {

Nrbf::Value EncodeEffectRecord(const Effect& effect);
// Throws an error naming the class and member for a record that is not an effect of the catalogue.
std::shared_ptr<Effect> DecodeEffectRecord(const Nrbf::Value& record);

}  // namespace Quillmark::Effects
