#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {

template <class T>
class FieldList;

class OnOffEvent;
class ShowHideAnimation;

// Follows a switch with the show/hide animation of its own object: switched off, the animation
// plays (a fade to its target, say); switched on, it rewinds. The switch is authored (`event`).
class OnOffAnimation final : public Component {
 public:
  OnOffAnimation() { SkipFrameHooks(); }
  static void Fields(FieldList<OnOffAnimation>& fields);  // authored fields of templates

  Ref<OnOffEvent> event;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Follow(bool on);

  ListenerId m_listener = 0;
};

}  // namespace Platform
