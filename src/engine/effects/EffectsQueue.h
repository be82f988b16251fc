#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effects/Effect.h"

namespace Quillmark::Effects {

// The story's delayed effects, each with the player-input selections it still waits for.
class EffectsQueue {
 public:
  struct Info {
    std::shared_ptr<Effect> effect;
    uint8_t turnsLeft = 0;
  };

  EffectsQueue() = default;
  explicit EffectsQueue(std::vector<Info> infos) : m_infos(std::move(infos)) {}

  // Queuing an effect that already waits restarts its count.
  void AddEffect(const std::shared_ptr<Effect>& effect);
  // One player-input selection went by: effects that fall due play, the latest queued first.
  void Update();

  const std::vector<Info>& infos() const { return m_infos; }
  // Clears the owner of every queued effect for which the predicate holds (its object is gone).
  template <typename Pred>
  void ForgetOwners(Pred ownerIsGone) {
    for (auto& info : m_infos)
      if (info.effect && info.effect->fictionObj && ownerIsGone(info.effect->fictionObj))
        info.effect->fictionObj = nullptr;
  }

 private:
  std::vector<Info> m_infos;
};

}  // namespace Quillmark::Effects
