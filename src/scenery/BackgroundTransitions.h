#pragma once

#include <string_view>

#include "platform/core/Ref.h"
#include "platform/layout/Geometry.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "scenery/BackgroundAnimation.h"

namespace Platform {
class CanvasGroup;
class GameObject;
class Image;
}  // namespace Platform

namespace Quillmark {

// The transition kinds a background layer can be configured with (BackgroundItemData.animation).

// Nothing moves: the new resource replaces the old one after one duration.
class BrutalSwitch : public BackgroundAnimation {
 public:
  BrutalSwitch() : BackgroundAnimation(Type::Classic) {}

 protected:
  void OnSwitch() override;
};

// The old resource fades to half while the new one fades in to half over one duration; they swap
// places and the new one finishes fading in while the old one fades out. Needs a CanvasGroup on the
// layer; the incoming resource is shown on the object "Transition" beside the layer.
class CrossFade : public BackgroundAnimation {
 public:
  CrossFade() : BackgroundAnimation(Type::Classic) {}

  void Set(const SceneryResource& start) override;
  void MakeTransition(const SceneryResource& next, std::function<void()> onSwitch,
                      std::function<void()> onComplete) override;

  Platform::GameObject* transitionObject() const { return m_otherObject.Get(); }

 protected:
  void OnProgress() override;
  void OnSwitch() override;
  void OnEnd() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Platform::CanvasGroup> m_group;
  Platform::Ref<Platform::GameObject> m_otherObject;
  Platform::Ref<Platform::CanvasGroup> m_other;
  Platform::Ref<Platform::RectTransform> m_rOtherTransform;
  Platform::Ref<Platform::Image> m_otherImage;
  Platform::Ref<Platform::GameObject> m_to;
};

namespace BackgroundAnimations {

// Moves the layer's box between `origin` (out on the right) and `target` (shown) with the progress.
// `parent` is the box whose width is the visible width.
class Slide : public BackgroundAnimation {
 public:
  void Initialize(const BackgroundAnimationData& data) override;
  void Set(const SceneryResource& start) override;

  Platform::Vector2 origin() const { return m_origin; }
  Platform::Vector2 target() const { return m_target; }

 protected:
  explicit Slide(Type type) : BackgroundAnimation(type) {}

  // "parent"; without it the layer's parent box is the visible width.
  template <class T>
  static void AddFields(Platform::FieldList<T>& fields) {
    fields.Add("parent", &Slide::m_parent);
  }

  void OnProgress() override;
  void OnSwitch() override;

 private:
  Platform::Ref<Platform::RectTransform> m_parent;
  bool m_startOutsideScreen = false;
  Platform::Vector2 m_origin;
  Platform::Vector2 m_target;
};

// Out to the right, in from the right.
class SlideRightRight : public Slide {
 public:
  static void Fields(Platform::FieldList<SlideRightRight>& fields) { AddFields(fields); }
  SlideRightRight() : Slide(Type::Classic) {}
};

// Out to the left, in from the right.
class SlideRightLeft : public Slide {
 public:
  static void Fields(Platform::FieldList<SlideRightLeft>& fields) { AddFields(fields); }
  SlideRightLeft() : Slide(Type::Cumulate) {}
};

}  // namespace BackgroundAnimations

// The transition of that kind on the layer's object: the one authored there, else a new one. The
// kind is the class name, with or without its namespace. Throws SettingsError naming an unknown kind.
BackgroundAnimation& AttachBackgroundAnimation(Platform::GameObject& layer, std::string_view kind);

}  // namespace Quillmark
