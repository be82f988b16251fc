#pragma once

#include <cstdint>

#include "engine/system/FictionStateObject.h"
#include "platform/resources/Fields.h"

namespace Platform {
class RectTransform;
}

namespace Quillmark {

// The button shown where the story stops without an ending (what a tap does is wired in the
// scene). It appears in turn with the other presentation events, through "ShowFeedback", and hides
// itself at the next selection. It must be active when the game starts to take part in the loop.
class CheckpointButton : public FictionStateObject {
 public:
  // Whether the message flow makes room for the button.
  bool affectFlow = true;

  bool AffectFlow() const { return affectFlow; }
  // The button's layout box; null when its object has none.
  Platform::RectTransform* rectTransform() const;

  void OnSelect(IFictionObject* obj) override;
  void OnDeadEnd(bool ending) override;

  static void Fields(Platform::FieldList<CheckpointButton>& f);
};

}  // namespace Quillmark
