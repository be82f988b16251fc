/*
 * Stages a district view as a chain of callbacks: the slide plays first, and its completion pops
 * the places in. Hiding starts the slide's rewind and the hiding of the places together, and the
 * end of the rewind deactivates the object. The places are gathered once during preparation, and
 * the switches by name work on that same list.
 */
#include "scenery/map/ZoomedDisctrict.h"

#include "platform/animation/AnimationSettings.h"
#include "platform/animation/EnterFromRight.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "scenery/map/MapSettings.h"
#include "scenery/map/Place.h"

namespace Quillmark::Map {

void ZoomedDisctrict::OnPrepare() {
  auto& slide = gameObject().AddComponent<Platform::EnterFromRight>();
  Platform::AnimationSettings settings;
  settings.Set("Duration", this->settings().zoomedDistrictAnimationDuration)
      .Set("Curve", this->settings().zoomedDisctrictAnimationCurve);
  slide.Initialize(settings);
  m_animation = slide;
  for (Place* place : GetComponentsInChildren<Place>(true)) m_places.emplace_back(place);
}

void ZoomedDisctrict::Start() {
  if (!m_opened) gameObject().SetActive(false);
}

void ZoomedDisctrict::OnShow(Callback) {
  m_opened = true;
  gameObject().SetActive(true);
  if (!m_animation) return;
  const Platform::Ref<ZoomedDisctrict> self(this);
  // The callback holds a Ref instead of a bare `this`, so it does nothing if the view is gone by
  // the time the slide ends.
  m_animation->Play([self] {
    if (self) self->ShowPlaces();
  });
}

void ZoomedDisctrict::OnHide(Callback) {
  if (m_animation) {
    const Platform::Ref<ZoomedDisctrict> self(this);
    m_animation->Rewind([self] {
      if (self) self->DeactivateItself();
    });
  }
  for (const auto& place : m_places)
    if (place) place->Hide();
}

void ZoomedDisctrict::ShowPlaces() {
  for (const auto& place : m_places)
    if (place) place->Show();
}

void ZoomedDisctrict::EnablePlace(const std::string& name) { SetPlaces(name, true); }
void ZoomedDisctrict::DisablePlace(const std::string& name) { SetPlaces(name, false); }

void ZoomedDisctrict::SetPlaces(const std::string& name, bool value) {
  // m_places is filled in OnPrepare, so preparation is asked for first; with an empty list no name
  // would match.
  Prepare();
  // The loop does not stop at the first match: places sharing an id are switched together, and an
  // unknown id changes nothing.
  for (const auto& place : m_places)
    if (place && place->id == name) place->SetIsActive(value);
}

}  // namespace Quillmark::Map
