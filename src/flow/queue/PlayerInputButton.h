#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/resources/Assets.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// The continue control: shown while the presentation queue waits for the player's tap, hidden
// otherwise; tapping it passes the tap to the queue with the click sound of the engine setting
// "Player Input Sound". Sits on a Button; an AudioSource beside it plays the sound. While shown,
// Space and Enter press it too.
class PlayerInputButton : public Platform::Component {
 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Press();

  std::shared_ptr<const Platform::AudioClip> m_clickSound;
  Platform::ListenerId m_waitListener = 0;
};

}  // namespace Quillmark
