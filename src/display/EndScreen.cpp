/*
 * Puts up the end title once the scene's Ending raises onEnding. Awake looks for that Ending on
 * its own object first, then across the scene, and subscribes to it; OnDestroy takes the listener
 * off the same Ending if it still exists.
 */
#include "display/EndScreen.h"

#include "flow/loader/Ending.h"
#include "platform/Log.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

void EndScreen::Fields(Platform::FieldList<EndScreen>& fields) { QM_FIELD(fields, screen); }

void EndScreen::Awake() {
  Ending* ending = GetComponent<Ending>();
  if (!ending) ending = Platform::FindObjectOfType<Ending>(true);
  if (!ending) {
    Platform::Log::Warning("The end screen finds no Ending in the scene", gameObject().name);
    return;
  }
  m_ending = ending;
  const Platform::Ref<EndScreen> self(this);
  m_listener = ending->onEnding.Add([self] {
    if (self) self->Show();
  });
}

void EndScreen::Show() {
  Platform::GameObject* shown = screen.Get();
  // With no screen authored, or once it is gone, the ending shows nothing.
  if (!shown) return;
  shown->SetActive(true);
  if (auto* animation = shown->GetComponent<Platform::ShowHideAnimation>()) animation->Play();
}

void EndScreen::OnDestroy() {
  if (Ending* ending = m_ending.Get()) ending->onEnding.Remove(m_listener);
}

}  // namespace Quillmark
