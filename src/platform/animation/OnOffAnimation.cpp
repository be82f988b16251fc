/*
 * Subscribes to the authored switch on Awake and turns each change into a run of the sibling
 * animation, then unsubscribes on destruction. Without a switch it stays idle.
 */
#include "platform/animation/OnOffAnimation.h"

#include "platform/animation/ShowHideAnimation.h"
#include "platform/resources/Fields.h"
#include "platform/ui/OnOffEvent.h"

namespace Platform {

void OnOffAnimation::Fields(FieldList<OnOffAnimation>& fields) { QM_FIELD(fields, event); }

void OnOffAnimation::Awake() {
  OnOffEvent* source = event.Get();
  if (!source) return;
  // The listener holds a Ref and tests it, so a call arriving after this component is gone does
  // nothing.
  const Ref<OnOffAnimation> self(this);
  m_listener = source->onExecute.Add([self](bool on) {
    if (self) self->Follow(on);
  });
}

void OnOffAnimation::Follow(bool on) {
  auto* animation = GetComponent<ShowHideAnimation>();
  if (!animation) return;
  if (on)
    animation->Rewind();
  else
    animation->Play();
}

void OnOffAnimation::OnDestroy() {
  if (OnOffEvent* source = event.Get(); source && m_listener != 0) source->onExecute.Remove(m_listener);
}

}  // namespace Platform
