/*
 * Pops a place in and out by animating its scale. OnPrepare sets the scale to zero and draws the
 * delays; OnShow plays the animation with the pop timings, and OnHide rewinds it with the depop
 * timings before deactivating the object.
 */
#include "scenery/map/Place.h"

#include "platform/Random.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/animation/ScaleAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "scenery/map/MapSettings.h"

namespace Quillmark::Map {

void Place::OnPrepare() {
  auto* box = GetComponent<Platform::RectTransform>();
  if (!box) box = &gameObject().AddComponent<Platform::RectTransform>();
  box->SetLocalScale({0, 0, 1});
  auto* scale = GetComponent<Platform::ScaleAnimation>();
  if (!scale) scale = &gameObject().AddComponent<Platform::ScaleAnimation>();
  Platform::AnimationSettings initial;
  initial.Set("Duration", 0.0f)
      .Set("Delay", 0.0f)
      .Set("Curve", std::monostate())
      .Set("Target", Platform::Vector3{1, 1, 0});
  scale->Initialize(initial);
  m_scale = scale;
  // Drawn once per place and reused at every show: a random value of 0.5 with a maximum of 0.3
  // gives a delay of 0.15 seconds.
  m_popDelay = Platform::Random::Value() * settings().popMaxDelay;
  m_depopDelay = Platform::Random::Value() * settings().depopMaxDelay;
}

void Place::OnEnable() {
  if (m_scale) m_scale->ResetProgress(0);
}

void Place::OnShow(Callback callback) {
  gameObject().SetActive(true);
  if (!m_scale) return;
  Platform::AnimationSettings pop;
  pop.Set("Duration", settings().popDuration).Set("Delay", m_popDelay).Set("Curve", settings().popCurve);
  m_scale->Initialize(pop);
  m_scale->Play(std::move(callback));
}

void Place::OnHide(Callback callback) {
  // Answers at once when there is nothing to animate; Layer counts these answers and would
  // otherwise never finish hiding.
  if (!m_scale || !gameObject().activeInHierarchy()) {
    if (callback) callback();
    return;
  }
  Platform::AnimationSettings depop;
  depop.Set("Duration", settings().depopDuration).Set("Delay", m_depopDelay).Set("Curve", settings().depopCurve);
  m_scale->Initialize(depop);
  const Platform::Ref<Place> self(this);
  m_scale->Rewind([self, callback = std::move(callback)] {
    // Runs even if the place is gone by then, so the layer's count still completes.
    if (callback) callback();
    if (self) self->DeactivateItself();
  });
}

}  // namespace Quillmark::Map
