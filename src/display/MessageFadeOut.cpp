/*
 * Takes the group's alpha from 1 to 0 frame by frame; the group pointer doubles as the "still
 * fading" flag, so whichever of Update and OnDisable comes first runs Finish and the other then
 * finds null.
 */
#include "display/MessageFadeOut.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"

namespace Quillmark {

void MessageFadeOut::Start() {
  m_group = GetComponent<Platform::CanvasGroup>();
  if (!m_group) m_group = &gameObject().AddComponent<Platform::CanvasGroup>();
  m_group->alpha = 1;
  m_group->ignoreParentGroups = true;
}

void MessageFadeOut::Update() {
  // With frames of 0.1 s, progress goes 0.3, 0.6, 0.9 and is then capped at 1.
  m_progress = std::min(1.0f, m_progress + 3 * Platform::Time::deltaTime());
  if (m_group) m_group->alpha = 1 - m_progress;
  if (m_progress >= 1 && m_group) Finish();
}

void MessageFadeOut::OnDisable() {
  if (m_group) Finish();
}

void MessageFadeOut::Finish() {
  m_group->alpha = 1;
  m_group->ignoreParentGroups = false;
  m_group = nullptr;
  Platform::Object::Destroy(this);
}

}  // namespace Quillmark
