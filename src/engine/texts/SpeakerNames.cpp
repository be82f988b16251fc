/*
 * Names a skin by asking the story's own cast first and, only when that gives nothing, the lookup
 * registered by the layer above.
 */
#include "engine/texts/SpeakerNames.h"

#include <atomic>

#include "engine/texts/StoryCast.h"

namespace Quillmark {
namespace {

std::atomic<SpeakerNameLookup> g_interface = nullptr;

}  // namespace

std::optional<std::string> SpeakerName(std::string_view skin) {
  if (auto named = StoryCast::Speaker(skin)) return named;
  if (SpeakerNameLookup lookup = g_interface.load()) return lookup(skin);
  return std::nullopt;
}

void SetInterfaceSpeakerNames(SpeakerNameLookup lookup) { g_interface.store(lookup); }

}  // namespace Quillmark
