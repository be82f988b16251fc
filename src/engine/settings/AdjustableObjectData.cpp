/*
 * Keeps a registry from class name to decoder and uses it to build settings records; a type has to
 * be registered before Decode meets it.
 */
#include "engine/settings/AdjustableObjectData.h"

#include <map>
#include <stdexcept>

#include "formats/nrbf/Value.h"

namespace Quillmark {

namespace {

// The map is created on first use, so registration works even during static initialisation.
// std::less<> allows lookup by string_view without building a string.
std::map<std::string, AdjustableObjectData::Decoder, std::less<>>& Decoders() {
  static std::map<std::string, AdjustableObjectData::Decoder, std::less<>> s_decoders;
  return s_decoders;
}

}  // namespace

void AdjustableObjectData::RegisterType(std::string className, Decoder decoder) {
  Decoders()[std::move(className)] = std::move(decoder);
}

bool AdjustableObjectData::IsRegistered(std::string_view className) {
  return Decoders().find(className) != Decoders().end();
}

std::shared_ptr<AdjustableObjectData> AdjustableObjectData::Decode(const Nrbf::ClassObject& record) {
  const auto found = Decoders().find(record.typeName());
  if (found == Decoders().end())
    throw std::runtime_error("no settings record type is registered under the class name " + record.typeName());
  return found->second(record);
}

}  // namespace Quillmark
