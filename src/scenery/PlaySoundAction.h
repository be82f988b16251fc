#pragma once

#include <memory>

#include "platform/core/Ref.h"
#include "platform/ui/MenuAction.h"

namespace Platform {
template <class T>
class FieldList;
struct AudioClip;
}  // namespace Platform

namespace Quillmark {

class FXManager;

// A control's sound: executing it plays `clip` through the scene's sound manager.
class PlaySoundAction : public Platform::MenuAction {
 public:
  static void Fields(Platform::FieldList<PlaySoundAction>& fields);  // authored fields of templates

  // Authored, or set by the control's owner; none plays nothing.
  std::shared_ptr<const Platform::AudioClip> clip;

  void Execute() override;

 protected:
  void Awake() override;

 private:
  Platform::Ref<FXManager> m_fx;
};

}  // namespace Quillmark
