/*
 * Drives a background transition as a number moving towards a target at constant speed.
 * MakeTransition stores the incoming resource and the callbacks, then Rewind leads to the switch
 * point: 0 for Classic, 2 for the other type. There Arrive makes the incoming resource current,
 * and Play leads on to 1, where the transition ends. Update runs only while there is a way to go:
 * Play and Rewind enable the component, Awake and Arrive disable it.
 */
#include "scenery/BackgroundAnimation.h"

#include <exception>
#include <limits>
#include <sstream>

#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Image.h"
#include "scenery/BackgroundData.h"

namespace Quillmark {

namespace {

Platform::Image& EnsureImage(Platform::GameObject& object) {
  if (auto* image = object.GetComponent<Platform::Image>()) return *image;
  auto& image = object.AddComponent<Platform::Image>();
  image.type = Platform::ImageType::Simple;
  image.preserveAspect = true;
  // The picture takes no pointer hits, leaving them to what lies behind it.
  image.raycastTarget = false;
  return image;
}

// Anchored at (0, 0, 0), scale 1, horizontal offsets 0; the vertical offsets stay the instance's own.
void Place(Platform::GameObject& instance) {
  auto* box = instance.GetComponent<Platform::RectTransform>();
  if (!box) return;
  box->SetAnchoredPosition3D({0, 0, 0});
  box->SetLocalScale({1, 1, 1});
  box->SetOffsetMin({0, box->offsetMin().y});
  box->SetOffsetMax({0, box->offsetMax().y});
}

// A failure becomes a logged null, so callers can keep what is already shown.
Platform::GameObject* Build(const Platform::Template& prefab, Platform::GameObject& parent) {
  try {
    return &prefab.Instantiate(&parent);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("A background cannot be built: ") + e.what(), parent.name);
    return nullptr;
  }
}

}  // namespace

void BackgroundAnimation::Awake() {
  SetEnabled(false);
  m_rectTransform = GetComponent<Platform::RectTransform>();
  if (!m_rectTransform)
    Platform::Log::Error("A background transition needs a layout box on its object", gameObject().name);
}

void BackgroundAnimation::Initialize(const BackgroundAnimationData& data) {
  // Speed is in progress units per second: a duration of 0.5 gives 2. A duration of zero or less
  // gives infinity, which reaches the target in one step for any positive frame time.
  m_speed = data.duration > 0 ? 1 / data.duration : std::numeric_limits<float>::infinity();
  m_curve = data.curve;
}

void BackgroundAnimation::Set(const SceneryResource& start) {
  m_from = start;
  if (start.IsSprite()) {
    m_spriteMode = true;
    Platform::Image& shown = EnsureImage(gameObject());
    m_image = &shown;
    // Keeps the height and derives the width from the sprite's proportions: 1600 × 900 at height
    // 1080 gives 1920. A sprite without height is left out, as it would divide by zero.
    if (m_rectTransform && start.sprite->height > 0)
      m_rectTransform->SetWidth(static_cast<float>(start.sprite->width) / static_cast<float>(start.sprite->height) *
                                m_rectTransform->rect().height);
    shown.sprite = start.sprite;
  } else if (start.prefab) {
    Platform::GameObject* instance = Build(*start.prefab, gameObject());
    if (!instance) return;
    if (auto* own = instance->GetComponent<Platform::RectTransform>(); own && m_rectTransform) {
      // Read before Place sets them to 0: the instance's side offsets move to this box, which
      // stretches over its parent.
      const float left = own->offsetMin().x;
      const float right = own->offsetMax().x;
      m_rectTransform->SetAnchors({0, 0}, {1, 1});
      m_rectTransform->SetOffsetMin({left, 0});
      m_rectTransform->SetOffsetMax({right, 0});
    }
    Place(*instance);
    m_lastGo = instance;
  }
  // 1 is the resting state with a background fully shown.
  if (!start.IsNone()) m_progress = 1;
}

void BackgroundAnimation::NoTransition(const SceneryResource& resource) {
  m_to = resource;
  // Reads m_to, so that has to be set first.
  ReplaceWithIncoming();
  m_from = resource;
}

void BackgroundAnimation::MakeTransition(const SceneryResource& next, std::function<void()> onSwitch,
                                         std::function<void()> onComplete) {
  m_to = next;
  m_switchCallback = std::move(onSwitch);
  m_completeCallback = std::move(onComplete);
  m_transitioning = true;
  Rewind();
}

void BackgroundAnimation::Play() {
  SetEnabled(true);
  m_progressTarget = 1;
  // This type reaches its switch point at 2 and starts again from 0, whereas Classic is already at
  // 0 there.
  if (m_type == Type::Cumulate) m_progress = 0;
}

void BackgroundAnimation::Rewind() {
  SetEnabled(true);
  if (m_type == Type::Classic) {
    m_progressTarget = 0;
  } else {
    // The way out runs from 1 to 2, so a lower progress first jumps to 1.
    if (m_progress < 1) m_progress = 1;
    m_progressTarget = 2;
  }
}

float BackgroundAnimation::progress() const {
  // The curve covers one unit, so the second one reuses it shifted by 1: 1.25 becomes the curve at
  // 0.25, plus 1.
  return m_progress <= 1 ? m_curve.Evaluate(m_progress) : m_curve.Evaluate(m_progress - 1) + 1;
}

std::string BackgroundAnimation::ToString() const {
  std::ostringstream text;
  text << "target : " << m_progressTarget << "\nprogress : " << progress();
  return text.str();
}

void BackgroundAnimation::Update() {
  const float step = m_speed * Platform::Time::deltaTime();
  // The last step lands exactly on the target, which the equality test below depends on: from 0.9
  // with step 0.25 and target 1 it gives 1, not 1.15.
  if (m_progress < m_progressTarget)
    m_progress = m_progressTarget - m_progress <= step ? m_progressTarget : m_progress + step;
  else if (m_progress > m_progressTarget)
    m_progress = m_progress - m_progressTarget <= step ? m_progressTarget : m_progress - step;
  OnProgress();
  if (m_progress == m_progressTarget) Arrive();
}

void BackgroundAnimation::Arrive() {
  // Comes before the callbacks, because Play or a new transition started there enables the
  // component again.
  SetEnabled(false);
  if (!m_transitioning) return;
  // A target other than 1 is the switch point, where the old background gives way to the new.
  if (m_progressTarget != 1) {
    OnSwitch();
    // Calls a copy, so the callback may start another transition that replaces the stored one.
    if (auto onSwitch = m_switchCallback) onSwitch();
    if (!m_to.IsNone()) Play();
    return;
  }
  // Cleared before the end hook and callback, so a transition started from them keeps its own
  // flag.
  m_transitioning = false;
  OnEnd();
  if (auto onComplete = m_completeCallback) onComplete();
}

void BackgroundAnimation::OnSwitch() { m_from = m_to; }

void BackgroundAnimation::ReplaceWithIncoming() {
  if (m_to.IsSprite()) {
    Platform::Image& shown = EnsureImage(gameObject());
    m_image = &shown;
    shown.sprite = m_to.sprite;
    if (Platform::GameObject* old = m_lastGo.Get()) Platform::Object::Destroy(old);
    m_lastGo.Reset();
    return;
  }
  if (!m_to.prefab) return;
  Platform::GameObject* instance = PlaceInstance(*m_to.prefab, gameObject());
  // The old instance goes only once the new one exists, so a failed build leaves the previous
  // background in place.
  if (!instance) return;
  if (Platform::GameObject* old = m_lastGo.Get()) Platform::Object::Destroy(old);
  m_lastGo = instance;
}

Platform::GameObject* BackgroundAnimation::PlaceInstance(const Platform::Template& prefab,
                                                         Platform::GameObject& box) const {
  Platform::GameObject* instance = Build(prefab, box);
  if (instance) Place(*instance);
  return instance;
}

}  // namespace Quillmark
