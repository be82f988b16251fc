#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/settings/IAdjustableObject.h"
#include "engine/system/FictionStateObject.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class ShowHideAnimation;
class Template;
}  // namespace Platform

namespace Quillmark {

// Plays cutscenes ("PlayKinematic"): fades the screen out, builds the cutscene's template with its
// subtitle box, hides the objects that must not show through and fades back in; the presentation
// queue stays paused until the cutscene has ended and been removed the same way. It takes part in
// the game loop only to learn the local player, whose lines the subtitles show.
class KinematicsLoader : public FictionStateObject, public ICutsceneLoader, public IAdjustableObject {
 public:
  static void Fields(Platform::FieldList<KinematicsLoader>& fields);  // authored fields of templates

  // Takes a KinematicsLoaderData.
  void Initialize(const AdjustableObjectData& data) override;
  // path: the cutscene's template. A template that cannot be built is logged with its path and
  // the screen and the queue come back as they were.
  void Load(const std::string& path) override;
  void UnLoad();

  // The cutscene playing, or null.
  Platform::GameObject* kinematic() const { return m_kinematic.Get(); }

 private:
  void InternalLoad();
  void InternalUnLoad();
  // Fades the screen in again and lets the queue go on.
  void Restore();

  Platform::Ref<Platform::ShowHideAnimation> m_transition;
  std::vector<Platform::Ref<Platform::GameObject>> m_toDeactivate;
  int32_t m_textPadding = 0;
  std::shared_ptr<const Platform::Template> m_textPrefab;
  std::string m_path;
  Platform::Ref<Platform::GameObject> m_kinematic;
};

}  // namespace Quillmark
