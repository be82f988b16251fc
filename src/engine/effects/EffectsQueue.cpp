#include "engine/effects/EffectsQueue.h"

#include <algorithm>

namespace Quillmark::Effects {

void EffectsQueue::AddEffect(const std::shared_ptr<Effect>& effect) {
  if (!effect) return;
  const auto found =
      std::find_if(m_infos.begin(), m_infos.end(), [&](const Info& info) { return info.effect == effect; });
  if (found != m_infos.end()) {
    found->turnsLeft = effect->delayed;
    return;
  }
  m_infos.push_back(Info{effect, effect->delayed});
}

void EffectsQueue::Update() {
  // By index from the back: a playing effect may queue others, which are appended behind.
  for (size_t i = m_infos.size(); i-- > 0;) {
    if (i >= m_infos.size()) continue;
    Info& info = m_infos[i];
    // A count of 0 (only from a damaged save) is due now rather than wrapping to 255.
    if (info.turnsLeft > 0) --info.turnsLeft;
    if (info.turnsLeft != 0) continue;
    const std::shared_ptr<Effect> effect = info.effect;
    m_infos.erase(m_infos.begin() + static_cast<std::ptrdiff_t>(i));
    if (effect) effect->Play(true);
  }
}

}  // namespace Quillmark::Effects
