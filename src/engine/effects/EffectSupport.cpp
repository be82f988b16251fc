/*
 * Provides the steps that effect behaviours share: testing a mask against the local player,
 * finding folder prefixes, posting events and making random choices. The presentation port is
 * looked up on each call; without one the local player is -1 and posts are dropped. Both random
 * helpers advance the FictionRandom stream, so their draws affect later ones.
 */
#include "engine/effects/EffectSupport.h"

#include <algorithm>
#include <numeric>

#include "engine/presentation/PresentationPort.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/FictionRandom.h"
#include "platform/Hash.h"
#include "platform/Log.h"

namespace Quillmark::Effects {

namespace {

int32_t LocalPlayer() {
  const PresentationPort* port = PresentationPort::current();
  return port ? port->LocalPlayer() : -1;
}

}  // namespace

bool ConcernsLocalPlayer(const PlayersMask& mask) { return mask.AffectPlayer(LocalPlayer()); }

bool ConcernsLocalPlayer(const std::optional<PlayersMask>& mask) { return !mask || ConcernsLocalPlayer(*mask); }

std::string FolderSetting(std::string_view key) {
  try {
    if (auto folder = EngineSettings::instance().FindString(key)) return *folder;
    Platform::Log::Error("The engine setting \"" + std::string(key) +
                         "\" is missing; resources are looked up without it");
  } catch (const SettingsError& error) {
    Platform::Log::Error(error.what());
  }
  return {};
}

void Post(QueueObject event) {
  if (PresentationPort* port = PresentationPort::current()) port->Add(event.hash, std::move(event.parameters));
}

std::vector<int32_t> ChooseAmongst(const std::vector<int32_t>& hashedTags, int32_t number) {
  const auto n = static_cast<int32_t>(hashedTags.size());
  std::vector<int32_t> indices(hashedTags.size());
  std::iota(indices.begin(), indices.end(), 0);
  // Draws once per tag whatever `number` is, so asking for fewer tags does not shift the draws
  // that follow.
  for (int32_t i = 0; i < n; ++i)
    std::swap(indices[static_cast<size_t>(i)], indices[static_cast<size_t>(FictionRandom::Range(0, n))]);
  std::vector<int32_t> chosen;
  // With 3 tags, -1 chooses none and 5 chooses all 3.
  const int32_t count = std::clamp(number, 0, n);
  for (int32_t i = 0; i < count; ++i)
    chosen.push_back(hashedTags[static_cast<size_t>(indices[static_cast<size_t>(i)])]);
  return chosen;
}

// With 0.25, a draw of 0.25 acts and 0.26 does not.
bool DrawChance(float percent) { return FictionRandom::Value() <= percent; }

}  // namespace Quillmark::Effects
