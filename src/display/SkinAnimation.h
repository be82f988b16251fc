#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "display/Skins.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

// An entry animation attached to a freshly displayed message by its skin. After an optional delay
// it plays forward and removes itself; a tap-to-rewind one instead holds the presentation queue
// (it posts "FlowAnimation" at the head and keeps the queue paused) until the player's tap rewinds
// it, then plays backward, lets the queue go and removes itself.
class SkinAnimation : public Platform::Component {
 public:
  virtual void Initialize(const SkinAnimationData& data);
  // Plays back: the delay applies again, then the animation runs to 0 and ends.
  virtual void Rewind();

  float progress() const { return m_curve.Evaluate(m_progress); }
  float rawProgress() const { return m_progress; }
  float targetProgress() const { return m_targetProgress; }
  bool tapRewind() const { return m_tapRewind; }

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  // A view that leaves the scene mid-run (its chunk went off screen, back to the pool) ends its
  // animation there: a tap-to-rewind one must not keep the queue paused with nothing to rewind.
  void OnDisable() override;
  virtual void OnComplete();
  // Cleans up what the kind changed, then removes the component.
  virtual void OnEnd();

  // The kind's own start and per-frame work.
  virtual void Begin() {}
  virtual void Apply() {}

  bool m_tapRewind = false;
  float m_speed = 1;
  Platform::AnimationCurve m_curve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
  float m_delay = 0;
  float m_waiting = 0;
  float m_progress = 0;
  float m_targetProgress = 0;
};

namespace SkAnimation {

class Fade : public SkinAnimation {
 public:
  void Initialize(const SkinAnimationData& data) override;

 protected:
  void Begin() override;
  void Apply() override;
  void OnEnd() override;

 private:
  Platform::CanvasGroup* m_group = nullptr;
  float m_origin = 0;
  float m_target = 0;
};

class Scale : public SkinAnimation {
 public:
  void Initialize(const SkinAnimationData& data) override;

 protected:
  void Begin() override;
  void Apply() override;

 private:
  Platform::Vector3 m_origin;
  Platform::Vector3 m_target;
};

// Full-screen images the screen-wide animations use; both are hidden when the scene starts.
class AnimationHelper : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<AnimationHelper>& fields);

  Platform::GameObject* blackScreen() const { return m_blackScreen.Get(); }
  Platform::GameObject* image() const { return m_image.Get(); }

  Platform::Ref<Platform::GameObject> m_blackScreen;
  Platform::Ref<Platform::GameObject> m_image;

 protected:
  void Awake() override;
};

class HelperUser : public SkinAnimation {
 protected:
  void Awake() override;
  Platform::Ref<AnimationHelper> m_helper;
};

class DarkenScreen : public HelperUser {
 public:
  void Initialize(const SkinAnimationData& data) override;

 protected:
  void Begin() override;
  void Apply() override;
  void OnEnd() override;

 private:
  Platform::Color m_origin = Platform::Color::Black();
  Platform::Color m_target = Platform::Color::Black();
};

class MoveToCenter : public HelperUser {
 public:
  void Rewind() override;

 protected:
  void Begin() override;
  void Apply() override;
  void OnEnd() override;

 private:
  Platform::Vector3 m_start;
  Platform::Vector3 m_origin;
  Platform::Vector3 m_target;
  Platform::RectTransform* m_rectTransform = nullptr;
  Platform::Ref<Platform::RectTransform> m_parent;
};

}  // namespace SkAnimation

// Attaches the skin animation kind named `type` ("Fade", "Scale", "DarkenScreen", "MoveToCenter");
// null when no kind has that name.
SkinAnimation* AddSkinAnimation(Platform::GameObject& view, std::string_view type);

}  // namespace Quillmark
