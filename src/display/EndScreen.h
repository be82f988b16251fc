#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
}  // namespace Platform

namespace Quillmark {

class Ending;

// The end screen: when the story's ending comes up in the presentation queue (the Ending beside it
// raises onEnding), the authored `screen` is activated and its show/hide animation played, so the
// last lines are followed by the end title over the conversation.
class EndScreen final : public Platform::Component {
 public:
  EndScreen() { SkipFrameHooks(); }
  static void Fields(Platform::FieldList<EndScreen>& fields);  // authored fields of templates

  Platform::Ref<Platform::GameObject> screen;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show();

  Platform::Ref<Ending> m_ending;
  Platform::ListenerId m_listener = 0;
};

}  // namespace Quillmark
