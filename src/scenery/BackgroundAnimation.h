#pragma once

#include <functional>
#include <string>

#include "platform/animation/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "scenery/SceneryResource.h"

namespace Platform {
class Image;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

class BackgroundAnimationData;

// The transition of a background layer, on the layer's object. A transition is two runs of
// `duration`: the old resource goes out (progress toward 0, or 2 for Cumulate kinds), the switch
// happens (OnSwitch, then the switch callback), the new one comes in (toward 1), then the
// completion callback. The component is enabled only while a run is under way.
class BackgroundAnimation : public Platform::Component {
 public:
  enum class Type { Classic = 0, Cumulate = 1 };

  virtual void Initialize(const BackgroundAnimationData& data);
  // Shows the layer's first resource; a sprite puts the layer in sprite mode for good.
  virtual void Set(const SceneryResource& start);
  virtual void NoTransition(const SceneryResource& resource);
  virtual void MakeTransition(const SceneryResource& next, std::function<void()> onSwitch,
                              std::function<void()> onComplete);
  virtual void Play();
  virtual void Rewind();

  // Eased: curve(p) up to 1, curve(p − 1) + 1 beyond.
  float progress() const;
  float rawProgress() const { return m_progress; }
  float progressTarget() const { return m_progressTarget; }
  bool transitioning() const { return m_transitioning; }
  bool spriteMode() const { return m_spriteMode; }
  Type type() const { return m_type; }
  const SceneryResource& from() const { return m_from; }
  Platform::GameObject* lastGo() const { return m_lastGo.Get(); }
  std::string ToString() const;

 protected:
  explicit BackgroundAnimation(Type type) : m_type(type) {}

  void Awake() override;
  void Update() override;

  // Shows the progress of the run under way, once per frame.
  virtual void OnProgress() {}
  // The switch point: the old resource is out. Default: the incoming resource becomes `from`.
  virtual void OnSwitch();
  virtual void OnEnd() {}

  // The switch made without any movement: the image shows `to`, or its instance replaces lastGo.
  void ReplaceWithIncoming();
  // An instance of prefab under `box` at anchored position (0, 0, 0), scale 1, horizontal offsets
  // 0, its own vertical offsets kept. Null when the template cannot be built (logged).
  Platform::GameObject* PlaceInstance(const Platform::Template& prefab, Platform::GameObject& box) const;

  Platform::RectTransform* rectTransform() const { return m_rectTransform.Get(); }
  Platform::Image* image() const { return m_image.Get(); }
  const SceneryResource& to() const { return m_to; }
  void SetLastGo(Platform::GameObject* object) { m_lastGo = object; }
  void SetFrom(const SceneryResource& resource) { m_from = resource; }

 private:
  void Arrive();

  float m_speed = 1;
  Platform::AnimationCurve m_curve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
  float m_progress = 0;
  float m_progressTarget = 0;
  std::function<void()> m_switchCallback;
  std::function<void()> m_completeCallback;
  SceneryResource m_from;
  SceneryResource m_to;
  bool m_spriteMode = false;
  bool m_transitioning = false;
  Platform::Ref<Platform::RectTransform> m_rectTransform;
  Platform::Ref<Platform::Image> m_image;
  Platform::Ref<Platform::GameObject> m_lastGo;
  Type m_type;
};

}  // namespace Quillmark
