#include "engine/texts/SpeakerNames.h"

namespace Quillmark {

namespace {

SpeakerTextLookup s_lookup = nullptr;

}  // namespace

void SetSpeakerTextLookup(SpeakerTextLookup lookup) { s_lookup = lookup; }

std::optional<std::string> SpeakerName(std::string_view skin) {
  if (!s_lookup || skin.empty()) return std::nullopt;
  auto name = s_lookup("Speaker " + std::string(skin));
  if (name && name->empty()) return std::nullopt;
  return name;
}

}  // namespace Quillmark
