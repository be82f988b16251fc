#pragma once

#include <string>

#include "engine/settings/IAdjustableObject.h"
#include "engine/system/IGameDataHolder.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "scenery/SceneryResource.h"

namespace Platform {
class RectTransform;
}  // namespace Platform

namespace Quillmark {

class BackgroundAnimation;
class BackgroundItemData;

// A background layer (the objects "Background" and "Character"): shows one resource at a time, a
// sprite or an instance of a template, and changes it through its transition. The path shown is
// saved under "BackgroundItem_" + the object's name.
class BackgroundItem : public Platform::Component,
                       public ISceneryItem,
                       public IGameDataHolder,
                       public IAdjustableObject {
 public:
  static void Fields(Platform::FieldList<BackgroundItem>& fields) { AddFields(fields); }  // authored fields

  std::string eventName;  // authored, unused

  // Takes a BackgroundItemData: attaches its transition kind and shows its start resource.
  // Throws SettingsError for another record or an unknown transition kind.
  void Initialize(const AdjustableObjectData& data) override;
  virtual void Initialize(const BackgroundItemData& data);

  // Shows the resource at path; the path already shown, or one that names nothing, changes nothing.
  void Change(const std::string& path) override;
  // Plays the transition back without changing the resource and forgets the path, so that the
  // next Change loads it again.
  void Hide();

  void LoadData(const Nrbf::Hashtable& data) override;
  void SaveData(Nrbf::Hashtable& data) override;

  bool spriteMode() const { return m_sprite; }
  Platform::RectTransform* rectTransform() const { return m_rectTransform.Get(); }
  const std::string& currentName() const { return m_currentName; }
  const std::string& last() const { return m_last; }
  bool initialize() const { return m_initialize; }
  bool noTransition() const { return m_noTransition; }
  void SetNoTransition(bool value) { m_noTransition = value; }
  bool disableAnimation() const { return m_disableAnimation; }
  void SetDisableAnimation(bool value) { m_disableAnimation = value; }
  BackgroundAnimation* animation() const { return m_animation.Get(); }

 protected:
  template <class T>
  static void AddFields(Platform::FieldList<T>& fields) {
    fields.Add("eventName", &BackgroundItem::eventName);
    fields.Add("disableAnimation", &BackgroundItem::m_disableAnimation);
  }

  void Awake() override;

  virtual void OnChange(const SceneryResource& resource);
  virtual void OnSwitch() {}
  virtual void OnComplete() {}

  std::string SavedKey() const;

 private:
  // The resource at path: in sprite mode a sprite; otherwise a sprite when there is an image (the
  // layer then stays in sprite mode), else a template. Empty when nothing is there or it cannot be read.
  SceneryResource Load(const std::string& path);

  Platform::Ref<Platform::RectTransform> m_rectTransform;
  Platform::Ref<BackgroundAnimation> m_animation;
  bool m_sprite = false;
  std::string m_last;
  bool m_initialize = true;
  bool m_noTransition = false;
  bool m_disableAnimation = false;
  std::string m_currentName;
};

}  // namespace Quillmark
