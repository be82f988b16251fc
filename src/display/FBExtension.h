#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
class Button;
}

namespace Quillmark {

class CustomPunchline;
class FictionButton;

namespace FictionButtonExtensions {

// A child of a choice button that follows it: from its first enabling until it is destroyed, the
// button's onSet calls OnFictionSet and its onClick calls OnFictionClick.
class FBExtension : public Platform::Component {
 public:
  FictionButton* fictionbutton() const { return m_fictionbutton.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  virtual void SpecificAwake() {}
  virtual void OnFictionSet(const CustomPunchline&) {}
  virtual void OnFictionClick() {}

  Platform::Ref<FictionButton> m_fictionbutton;

 private:
  bool m_subscribed = false;
  Platform::ListenerId m_onSet = 0;
  Platform::ListenerId m_onClick = 0;
};

// The expand control: shown only for a line with its own button text, it toggles the button
// between the short and the full line and resizes it (the column re-stacks on the next frame).
class FBFullTextExtension : public FBExtension {
 public:
  void OnClick();
  bool full() const { return m_full; }

 protected:
  void SpecificAwake() override;
  void OnFictionSet(const CustomPunchline& obj) override;
  void OnDestroy() override;

 private:
  void ShowState();

  Platform::Ref<Platform::Button> m_button;
  Platform::ListenerId m_listener = 0;
  const CustomPunchline* m_current = nullptr;
  bool m_full = false;
};

}  // namespace FictionButtonExtensions
}  // namespace Quillmark
