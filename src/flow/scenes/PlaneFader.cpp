/*
 * Moves the opacity of a black full-screen image toward a target, one step per frame. FadeIn and
 * FadeOut record target, duration and callback through Run, and Update does the moving. m_linear
 * holds the uneased position and the curve is applied when drawing, so a fade that takes over
 * continues smoothly from where the last one stood. The callback comes from Update, never from
 * inside the call that started the fade.
 */
#include "flow/scenes/PlaneFader.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace Quillmark {

void PlaneFader::OnServiceAwake() {
  Platform::GameObject& root = gameObject();
  root.AddComponent<Platform::RectTransform>();
  auto& canvas = root.AddComponent<Platform::Canvas>();
  canvas.sortingOrder = s_sortingOrder;
  Platform::GameObject& black = Platform::GameObject::Create("Black", &root);
  auto& box = black.AddComponent<Platform::RectTransform>();
  box.SetAnchorMin({0, 0});
  box.SetAnchorMax({1, 1});
  box.SetSizeDelta({0, 0});
  auto& image = black.AddComponent<Platform::Image>();
  image.color = Platform::Color{0, 0, 0, 1};
  m_group = &black.AddComponent<Platform::CanvasGroup>();
  m_black = &black;
  Apply();
  black.SetActive(false);
}

void PlaneFader::FadeIn(float duration, std::function<void()> callback) {
  if (Platform::GameObject* black = m_black.Get()) black->SetActive(true);
  Run(1, duration, std::move(callback));
}

void PlaneFader::FadeOut(float duration, std::function<void()> callback) {
  Run(0, duration, [this, callback = std::move(callback)] {
    if (callback) callback();
    // The callback may have started another fade, and the image then has to stay visible for it.
    if (Platform::GameObject* black = m_black.Get(); black && m_target == 0 && !m_running) black->SetActive(false);
  });
}

void PlaneFader::Run(float target, float duration, std::function<void()> callback) {
  m_target = target;
  m_duration = duration;
  m_callback = std::move(callback);
  m_running = true;
}

void PlaneFader::Update() {
  if (!m_running) return;
  // The duration is for the full range: 0.1 s of a 0.5 s fade moves 0.2, and a fade-out taking
  // over at 0.4 needs just 0.2 s. A duration of zero finishes at the next update.
  const float step = m_duration > 0 ? Platform::Time::deltaTime() / m_duration : 1.0f;
  // Clamping lands exactly on the target, which the equality test below relies on.
  m_linear = m_target > m_linear ? std::min(m_target, m_linear + step) : std::max(m_target, m_linear - step);
  Apply();
  if (m_linear != m_target) return;
  m_running = false;
  // Moved out first: the callback may start the next fade.
  auto callback = std::move(m_callback);
  m_callback = nullptr;
  if (callback) callback();
}

void PlaneFader::Apply() {
  if (Platform::CanvasGroup* group = m_group.Get()) group->alpha = progress();
}

}  // namespace Quillmark
