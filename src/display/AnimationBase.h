#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"

namespace Platform {
class RectTransform;
}

namespace Quillmark {

// One argument of Play: the pop kinds take a boolean (show or hide), the position kinds a 2-D
// anchored position.
using AnimationArg = std::variant<bool, Platform::Vector2>;
using AnimationArgs = std::vector<AnimationArg>;

// The flow and button animations: a progress that Play moves toward 1 and Rewind toward 0 at
// 1 / duration per second, eased by the curve. On arrival the component disables itself and calls
// OnCompleteEvent once. Disabled from creation until played.
class AnimationBase : public Platform::Component {
 public:
  std::function<void()> OnCompleteEvent;
  float duration = 0;
  Platform::AnimationCurve curve = Platform::AnimationCurve::Linear(0, 0, 1, 1);

  virtual void Initialize(float duration, const Platform::AnimationCurve& curve);
  virtual void Play(const AnimationArgs& args);
  virtual void Rewind();
  virtual void SetProgress(float value);

  float progress() const;
  float targetProgress() const { return m_targetProgress; }
  bool inverseCurveOnRewind() const { return m_inverseCurveOnRewind; }
  // Whether a run is under way: enabled while it runs, and advancing only on an active object.
  bool running() const { return isActiveAndEnabled(); }

 protected:
  void Awake() override;
  void Update() override;
  virtual void OnComplete();
  // Moves toward the target from Play or Rewind; with a zero duration arrives at once.
  void Run(float target);
  // Logs a warning naming the kind and what it expected; the caller then plays nothing.
  void WrongArgument(std::string_view expected) const;

  float m_progress = 0;
  float m_targetProgress = 0;
  float m_speed = 1;
  bool m_inverseCurveOnRewind = false;

 private:
  bool m_played = false;  // Play or Rewind came before Awake: the component stays enabled
};

namespace Animation {

// Shows (activates, then plays forward) or hides (rewinds, then deactivates) its object.
class AnimationPop : public AnimationBase {
 public:
  void Play(const AnimationArgs& args) override;

 protected:
  void OnComplete() override;
};

// Moves its box toward a target anchored position.
class AnimationPosition : public AnimationBase {
 public:
  void Play(const AnimationArgs& args) override;

  Platform::Vector2 origin;
  Platform::Vector2 target;

 protected:
  void Awake() override;
  Platform::RectTransform* m_rectTransform = nullptr;
};

// Slides from wherever the box is to the position given, each time it is played.
class Slide : public AnimationPosition {
 public:
  void Play(const AnimationArgs& args) override;

 protected:
  void Update() override;
};

// Rises from one box height below its resting place when shown, goes back down and deactivates
// when hidden.
class SlideUp : public AnimationPop {
 public:
  void Play(const AnimationArgs& args) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RememberStart();

  Platform::RectTransform* m_rectTransform = nullptr;
  Platform::Vector2 m_start;
  Platform::Vector2 m_origin;
  Platform::Vector2 m_target;
  bool m_hasStart = false;
};

}  // namespace Animation

// Adds the animation kind named `kind` ("Slide", "SlideUp"; also "FlowSlideAnimation",
// "ButtonsSlideAnimation" and the names qualified with "Quillmark.Animation.") to `object`; null when
// no kind has that name.
AnimationBase* AddAnimation(Platform::GameObject& object, std::string_view kind);

}  // namespace Quillmark
