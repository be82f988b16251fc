/*
 * Carries out the switch of a background layer from one resource to the next, at once, by a
 * cross-fade or by a slide. Set prepares the layer, MakeTransition takes the next resource,
 * OnProgress turns the progress into opacity or position, and OnSwitch exchanges old for new. Each
 * override runs the base class's step first where it extends it. AttachBackgroundAnimation picks
 * the class from the configured kind.
 */
#include "scenery/BackgroundTransitions.h"

#include <string>
#include <utility>

#include "engine/settings/EngineSettings.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "scenery/BackgroundData.h"

namespace Quillmark {

namespace {

// The layer number of the interface.
constexpr int kInterfaceLayer = 5;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void BrutalSwitch::OnSwitch() {
  BackgroundAnimation::OnSwitch();
  ReplaceWithIncoming();
}

void CrossFade::Set(const SceneryResource& start) {
  BackgroundAnimation::Set(start);
  m_group = GetComponent<Platform::CanvasGroup>();
  if (!m_group) m_group = &gameObject().AddComponent<Platform::CanvasGroup>();

  // A sibling of the layer rather than a child, so that its CanvasGroup fades apart from the
  // layer's own.
  Platform::GameObject& other = Platform::GameObject::Create("Transition", gameObject().parent());
  other.layer = kInterfaceLayer;
  m_otherObject = other;
  m_other = &other.AddComponent<Platform::CanvasGroup>();
  if (spriteMode()) {
    auto& shown = other.AddComponent<Platform::Image>();
    shown.preserveAspect = true;
    shown.raycastTarget = false;
    m_otherImage = shown;
  }
  auto& box = other.AddComponent<Platform::RectTransform>();
  if (const Platform::RectTransform* layer = rectTransform()) box.SetLayout(layer->layout());
  box.SetAnchoredPosition3D({0, 0, 0});
  box.SetLocalScale({1, 1, 1});
  m_rOtherTransform = box;
  other.SetActive(false);
}

void CrossFade::MakeTransition(const SceneryResource& next, std::function<void()> onSwitch,
                               std::function<void()> onComplete) {
  BackgroundAnimation::MakeTransition(next, std::move(onSwitch), std::move(onComplete));
  Platform::GameObject* other = m_otherObject.Get();
  if (!other) return;
  other->SetSiblingIndex(gameObject().GetSiblingIndex() + 1);
  // A sprite goes straight into the second image; a template becomes an instance that m_to
  // remembers until OnEnd.
  if (m_otherImage)
    m_otherImage->sprite = next.sprite;
  else if (next.prefab)
    m_to = PlaceInstance(*next.prefab, *other);
  other->SetActive(true);
  // Matches what OnProgress computes at progress 1, so the incoming resource starts out invisible.
  if (m_other) m_other->alpha = 0;
}

void CrossFade::OnProgress() {
  const float shown = progress();
  if (m_group) m_group->alpha = Lerp(0.5f, 1, shown);
  // At progress 1 the layer stands at 1 and the other object at 0; at 0.5 they stand at 0.75 and
  // 0.25; at 0 both stand at 0.5, where exchanging their contents changes neither opacity.
  if (m_other && m_otherObject && m_otherObject->activeSelf()) m_other->alpha = Lerp(0.5f, 0, shown);
}

void CrossFade::OnSwitch() {
  BackgroundAnimation::OnSwitch();
  Platform::GameObject* other = m_otherObject.Get();
  if (!other) return;
  if (m_otherImage && image()) {
    std::swap(m_otherImage->sprite, image()->sprite);
  } else {
    // Instances change parents instead of sprites: the old one goes on fading under the other
    // object while the new one takes the layer's opacity.
    if (Platform::GameObject* old = lastGo()) old->SetParent(other);
    if (Platform::GameObject* incoming = m_to.Get()) incoming->SetParent(&gameObject());
  }
  other->SetSiblingIndex(gameObject().GetSiblingIndex());
}

void CrossFade::OnEnd() {
  // The old instance goes and the incoming one takes its place as the last. Without the reset, a
  // later end with no new instance would find m_to and the last instance to be the same object and
  // destroy what is shown.
  if (Platform::GameObject* incoming = m_to.Get()) {
    if (Platform::GameObject* old = lastGo()) Platform::Object::Destroy(old);
    SetLastGo(incoming);
    m_to.Reset();
  }
  // Faded out: nothing of it shows any more.
  if (Platform::GameObject* other = m_otherObject.Get()) other->SetActive(false);
}

void CrossFade::OnDestroy() {
  // The layer's own destruction would not take a sibling with it.
  if (Platform::GameObject* other = m_otherObject.Get()) Platform::Object::Destroy(other);
}

namespace BackgroundAnimations {

void Slide::Initialize(const BackgroundAnimationData& data) {
  BackgroundAnimation::Initialize(data);
  if (const auto* slide = dynamic_cast<const BackgroundSlideData*>(&data))
    m_startOutsideScreen = slide->startOutsideScreen;
}

void Slide::Set(const SceneryResource& start) {
  BackgroundAnimation::Set(start);
  Platform::RectTransform* box = rectTransform();
  if (!box) return;
  m_target = box->anchoredPosition();
  const Platform::RectTransform* visible = m_parent ? m_parent.Get() : box->parentRect();
  const float parentWidth = visible ? visible->rect().width : 0;
  // The offset is half of this width. With a box of 1200 in a parent of 800, starting outside
  // gives (1200 + 800) / 2 = 1000, which puts a centred box just past the right edge; otherwise
  // (1200 - 800) / 2 = 200 lines up the left edges.
  const float width = m_startOutsideScreen ? box->rect().width + parentWidth : box->rect().width - parentWidth;
  m_origin = m_target + Platform::Vector2(width * 0.5f, 0);
  // An empty start waits at the origin, ready to slide in; anything else is shown in place.
  box->SetAnchoredPosition(start.IsNone() ? m_origin : m_target);
}

void Slide::OnProgress() {
  if (Platform::RectTransform* box = rectTransform())
    box->SetAnchoredPosition(m_origin + (m_target - m_origin) * progress());
}

void Slide::OnSwitch() {
  BackgroundAnimation::OnSwitch();
  ReplaceWithIncoming();
}

}  // namespace BackgroundAnimations

namespace {

template <class T>
BackgroundAnimation& Attach(Platform::GameObject& layer) {
  // An authored component is kept because it carries authored fields, such as the parent of a
  // slide.
  if (T* authored = layer.GetComponent<T>()) return *authored;
  return layer.AddComponent<T>();
}

}  // namespace

BackgroundAnimation& AttachBackgroundAnimation(Platform::GameObject& layer, std::string_view kind) {
  std::string_view name = kind;
  // "BackgroundAnimations.SlideRightLeft" is matched as "SlideRightLeft"; the error below still
  // quotes the kind in full.
  if (const size_t dot = name.find_last_of('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  if (name == "BrutalSwitch") return Attach<BrutalSwitch>(layer);
  if (name == "CrossFade") return Attach<CrossFade>(layer);
  if (name == "SlideRightRight") return Attach<BackgroundAnimations::SlideRightRight>(layer);
  if (name == "SlideRightLeft") return Attach<BackgroundAnimations::SlideRightLeft>(layer);
  throw SettingsError("The background layer " + layer.name + " is configured with the transition \"" +
                      std::string(kind) +
                      "\", which is none of BrutalSwitch, CrossFade, SlideRightRight, SlideRightLeft");
}

}  // namespace Quillmark
