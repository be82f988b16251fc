#pragma once

#include "platform/core/Component.h"

namespace Platform {
class CanvasGroup;
}

namespace Quillmark {

// Fades out a message leaving the display-only-last overlay: it shows over the hidden history
// (its canvas group ignores the parent groups), fades in a third of a second, then gives the view
// back to the flow's hidden state and removes itself. The group is kept and reset, so a pooled
// view handed out again always has one.
class MessageFadeOut : public Platform::Component {
 public:
  float progress() const { return m_progress; }

 protected:
  void Start() override;
  void Update() override;
  // A view going back to the pool mid-fade must not finish it when it is handed out again.
  void OnDisable() override;

 private:
  void Finish();

  Platform::CanvasGroup* m_group = nullptr;
  float m_progress = 0;
};

}  // namespace Quillmark
