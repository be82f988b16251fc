/*
 * Shows the continue control while the queue waits for a tap and turns clicks and keys into that
 * tap. Start subscribes to the queue's WaitForInput, which from then on sets the object's
 * visibility; clicks and keys go through Press to Queue::PressInput, which raises WaitForInput
 * with false and so hides the control again.
 */
#include "flow/queue/PlayerInputButton.h"

#include "engine/settings/EngineSettings.h"
#include "flow/queue/Queue.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Modal.h"

namespace Quillmark {

void PlayerInputButton::Awake() {
  try {
    if (auto path = EngineSettings::instance().FindString("Player Input Sound")) {
      m_clickSound = Platform::Resources::Load<Platform::AudioClip>(*path);
      if (!m_clickSound) Platform::Log::Warning("The continue control's sound is missing: " + *path, gameObject().name);
    }
  } catch (const SettingsError& error) {
    Platform::Log::Error(error.what(), gameObject().name);
  }
}

void PlayerInputButton::Start() {
  Queue* queue = Queue::instance();
  if (!queue) {
    Platform::Log::Error("The continue control finds no presentation queue in the scene", gameObject().name);
    return;
  }
  m_waitListener = queue->WaitForInput.Add([this](bool waiting) { gameObject().SetActive(waiting); });
  if (auto* button = GetComponent<Platform::Button>()) {
    button->onClick.Add([this] { Press(); });
  }
  gameObject().SetActive(false);
}

void PlayerInputButton::Update() {
  using Platform::KeyCode;
  // Keeps a Space or Enter meant for an open modal from also advancing the queue behind it.
  if (Platform::Modal::open()) return;
  if (Platform::Input::GetKeyDown(KeyCode::Space) || Platform::Input::GetKeyDown(KeyCode::Return) ||
      Platform::Input::GetKeyDown(KeyCode::KeypadEnter))
    Press();
}

void PlayerInputButton::Press() {
  // The sound comes first, because a tap the queue accepts deactivates this object through
  // WaitForInput.
  if (auto* source = GetComponent<Platform::AudioSource>(); source && m_clickSound) source->PlayOneShot(m_clickSound);
  if (Queue* live = Queue::instance()) live->PressInput();
}

void PlayerInputButton::OnDestroy() {
  // The listener captures this, so it must leave the queue's list before the component is gone.
  if (Queue* queue = Queue::instance()) queue->WaitForInput.Remove(m_waitListener);
}

}  // namespace Quillmark
