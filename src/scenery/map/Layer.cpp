/*
 * Shows and hides the places of one layer and reports when hiding is complete. OnHide stores the
 * callback, counts the enabled places and asks each to hide; each answers through DepopCallback,
 * and the last answer calls Finish.
 */
#include "scenery/map/Layer.h"

#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "scenery/map/Place.h"

namespace Quillmark::Map {

void Layer::OnPrepare() {
  for (Place* place : GetComponentsInChildren<Place>(true)) m_places.emplace_back(place);
}

void Layer::OnShow(Callback) {
  gameObject().SetActive(true);
  for (const auto& place : m_places)
    if (place) place->Show();
}

void Layer::OnHide(Callback callback) {
  m_callback = std::move(callback);
  m_number = 0;
  std::vector<Place*> hiding;
  for (const auto& place : m_places)
    if (place && place->isActive()) hiding.push_back(place.Get());
  // Counted before any is asked: a place that is not shown answers at once.
  m_activePlaces = static_cast<int32_t>(hiding.size());
  if (hiding.empty()) {
    Finish();
    return;
  }
  const Platform::Ref<Layer> self(this);
  for (Place* place : hiding)
    place->Hide([self] {
      if (self) self->DepopCallback();
    });
}

void Layer::DepopCallback() {
  // With three enabled places the first two answers only raise the count to 2; the third makes it
  // 3 and finishes the layer.
  if (++m_number == m_activePlaces) Finish();
}

void Layer::Finish() {
  // Moved out and cleared before the call, so a callback that hides this layer again can store a
  // new one without losing it.
  Callback callback = std::move(m_callback);
  m_callback = {};
  if (callback) callback();
  DeactivateItself();
}

void Layer::EnablePlace(const std::string& name) { SetPlaces(name, true); }
void Layer::DisablePlace(const std::string& name) { SetPlaces(name, false); }

void Layer::SetPlaces(const std::string& name, bool value) {
  Prepare();
  for (const auto& place : m_places)
    if (place && place->id == name) place->SetIsActive(value);
}

}  // namespace Quillmark::Map
