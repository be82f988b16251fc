#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {

class Button;

// Something a control does: subclasses implement Execute. When its object has a Button, a tap on it
// executes the action (unless executeOnClick is off); code can call Execute directly.
class MenuAction : public Component {
 public:
  bool executeOnClick = true;

  virtual void Execute() = 0;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Ref<Button> m_button;
  ListenerId m_listener = 0;
};

}  // namespace Platform
