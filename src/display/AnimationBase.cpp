/*
 * Advances a progress between 0 and 1 each frame and lets the derived kinds turn it into a
 * position or into showing and hiding. Play and Rewind only set a target and enable the component;
 * Update does the moving and calls OnComplete on arrival, so completion comes in a later Update
 * and not inside Play. AddAnimation creates the kinds by name.
 */
#include "display/AnimationBase.h"

#include <algorithm>
#include <map>

#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"

namespace Quillmark {

void AnimationBase::Initialize(float duration_, const Platform::AnimationCurve& curve_) {
  duration = duration_;
  curve = curve_;
  // A duration of 0.5 gives a speed of 2 per second. Zero or less gives 0, and Run then jumps to
  // the target itself.
  m_speed = duration > 0 ? 1 / duration : 0;
}

void AnimationBase::Play(const AnimationArgs&) { Run(1); }

void AnimationBase::Rewind() { Run(0); }

void AnimationBase::SetProgress(float value) { m_progress = std::clamp(value, 0.0f, 1.0f); }

float AnimationBase::progress() const {
  // Going back, the curve is read from the other end, so the easing applies from the start of the
  // return. With a curve that squares its input, a progress of 0.75 gives 1 - 0.25 * 0.25 =
  // 0.9375.
  if (m_inverseCurveOnRewind && m_targetProgress == 0) return 1 - curve.Evaluate(1 - m_progress);
  return curve.Evaluate(m_progress);
}

void AnimationBase::Awake() {
  if (!m_played) SetEnabled(false);
}

void AnimationBase::Run(float target) {
  m_played = true;
  m_targetProgress = target;
  if (duration <= 0) m_progress = target;
  SetEnabled(true);
}

void AnimationBase::Update() {
  // At speed 2 a frame of 0.1 s moves 0.2, so 0.9 would become 1.1. The min and max stop at the
  // target itself, which is why the exact comparison below works.
  const float step = m_speed * Platform::Time::deltaTime();
  if (m_progress < m_targetProgress)
    m_progress = std::min(m_targetProgress, m_progress + step);
  else if (m_progress > m_targetProgress)
    m_progress = std::max(m_targetProgress, m_progress - step);
  if (m_progress == m_targetProgress) OnComplete();
}

void AnimationBase::OnComplete() {
  SetEnabled(false);
  // The callback is taken out before it is called, so it runs once and may set a new one for the
  // next run.
  if (auto callback = std::exchange(OnCompleteEvent, nullptr)) callback();
}

void AnimationBase::WrongArgument(std::string_view expected) const {
  Platform::Log::Warning(
      "The animation of " + name() + " was played without " + std::string(expected) + "; nothing is played", name());
}

namespace Animation {

void AnimationPop::Play(const AnimationArgs& args) {
  const bool* show = args.empty() ? nullptr : std::get_if<bool>(&args[0]);
  if (!show) return WrongArgument("a boolean");
  if (*show) {
    // The object must be active first, since an inactive one gets no updates and would not
    // advance.
    gameObject().SetActive(true);
    AnimationBase::Play(args);
  } else {
    Rewind();
  }
}

void AnimationPop::OnComplete() {
  const bool hidden = m_targetProgress == 0;
  AnimationBase::OnComplete();
  // Deactivation comes last, so the completion callback still finds the object active.
  if (hidden) gameObject().SetActive(false);
}

void AnimationPosition::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  AnimationBase::Awake();
}

void AnimationPosition::Play(const AnimationArgs& args) {
  const Platform::Vector2* position = args.empty() ? nullptr : std::get_if<Platform::Vector2>(&args[0]);
  if (!position) return WrongArgument("a 2-D position");
  target = *position;
  AnimationBase::Play(args);
}

void Slide::Play(const AnimationArgs& args) {
  if (args.empty() || !std::holds_alternative<Platform::Vector2>(args[0])) return WrongArgument("a 2-D position");
  // Progress left at 1 by an earlier slide would make this one arrive at once. The argument is
  // checked before this, so a wrong call does not disturb the progress.
  SetProgress(0);
  AnimationPosition::Play(args);
  if (m_rectTransform) origin = m_rectTransform->anchoredPosition();
  if (duration <= 0 && m_rectTransform) m_rectTransform->SetAnchoredPosition(target);
}

void Slide::Update() {
  AnimationBase::Update();
  if (m_rectTransform) m_rectTransform->SetAnchoredPosition(Platform::Vector2::Lerp(origin, target, progress()));
}

void SlideUp::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  m_inverseCurveOnRewind = true;
  AnimationPop::Awake();
}

void SlideUp::Start() { RememberStart(); }

// The resting place is taken once, at Start or at the first Play, whichever comes first. Taken
// again later, it could be the lowered position of a hidden box.
void SlideUp::RememberStart() {
  if (m_hasStart || !m_rectTransform) return;
  m_start = m_rectTransform->anchoredPosition();
  m_hasStart = true;
}

void SlideUp::Play(const AnimationArgs& args) {
  if (args.empty() || !std::holds_alternative<bool>(args[0])) return WrongArgument("a boolean");
  RememberStart();
  // The height is read at each Play because it may have changed since the last. A box 300 high
  // starts from y = -300 and rises to its resting place.
  if (m_rectTransform) m_origin = {m_rectTransform->anchoredPosition().x, -m_rectTransform->rect().height};
  m_target = m_start;
  AnimationPop::Play(args);
}

void SlideUp::Update() {
  // The box is placed before completion so a hide that deactivates the object leaves it down.
  const float step = m_speed * Platform::Time::deltaTime();
  // This repeats the stepping of AnimationBase::Update, so a change to one belongs in the other
  // too.
  float next = m_progress;
  if (next < m_targetProgress)
    next = std::min(m_targetProgress, next + step);
  else if (next > m_targetProgress)
    next = std::max(m_targetProgress, next - step);
  m_progress = next;
  if (m_rectTransform) m_rectTransform->SetAnchoredPosition(Platform::Vector2::Lerp(m_origin, m_target, progress()));
  if (m_progress == m_targetProgress) OnComplete();
}

}  // namespace Animation

AnimationBase* AddAnimation(Platform::GameObject& object, std::string_view kind) {
  using Maker = AnimationBase& (*)(Platform::GameObject&);
  static const std::map<std::string, Maker, std::less<>> s_kinds = {
      {"Slide", [](Platform::GameObject& o) -> AnimationBase& { return o.AddComponent<Animation::Slide>(); }},
      {"SlideUp", [](Platform::GameObject& o) -> AnimationBase& { return o.AddComponent<Animation::SlideUp>(); }},
  };
  // The names the shipped settings use for the same two kinds.
  static const std::map<std::string, std::string, std::less<>> s_aliases = {
      {"FlowSlideAnimation", "Slide"},
      {"ButtonsSlideAnimation", "SlideUp"},
      {"Quillmark.Animation.Slide", "Slide"},
      {"Quillmark.Animation.SlideUp", "SlideUp"},
  };
  // The view now points into the static map, so it stays valid for the lookup below.
  if (const auto alias = s_aliases.find(kind); alias != s_aliases.end()) kind = alias->second;
  const auto it = s_kinds.find(kind);
  return it == s_kinds.end() ? nullptr : &it->second(object);
}

}  // namespace Quillmark
