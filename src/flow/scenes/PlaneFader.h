#pragma once

#include <functional>
#include <string_view>

#include "platform/animation/AnimationCurve.h"
#include "platform/core/ProcessService.h"
#include "platform/core/Ref.h"

namespace Platform {
class CanvasGroup;
class GameObject;
}  // namespace Platform

namespace Quillmark {

// The full-screen black plane drawn above everything (an overlay canvas at sorting order 1000) that
// scene changes fade through. Made on first use as the kept object "Plane Fader"; its image "Black"
// is hidden while transparent, so it catches taps only while a fade runs or the screen is black.
class PlaneFader : public Platform::ProcessService<PlaneFader> {
 public:
  static constexpr std::string_view s_objectName = "Plane Fader";
  static constexpr float s_defaultDuration = 0.5f;
  static constexpr int s_sortingOrder = 1000;

  // Shows the image and fades it to black over `duration` seconds; then the callback. A fade asked
  // for while another runs takes over from the current opacity (the earlier callback is dropped).
  void FadeIn(float duration, std::function<void()> callback = {});
  // Fades back to transparent; then the callback, then hides the image.
  void FadeOut(float duration, std::function<void()> callback = {});
  // 0 transparent … 1 black (eased, as drawn).
  float progress() const { return m_curve.Evaluate(m_linear); }
  bool isFading() const { return m_running; }

 protected:
  void OnServiceAwake() override;
  void Update() override;

 private:
  void Run(float target, float duration, std::function<void()> callback);
  void Apply();

  Platform::AnimationCurve m_curve = Platform::AnimationCurve::EaseInOut(0, 0, 1, 1);
  Platform::Ref<Platform::GameObject> m_black;
  Platform::Ref<Platform::CanvasGroup> m_group;
  float m_linear = 0;
  float m_target = 0;
  float m_duration = s_defaultDuration;
  bool m_running = false;
  std::function<void()> m_callback;
};

}  // namespace Quillmark
