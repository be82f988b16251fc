/*
 * Gives map elements one guarded way to be shown and hidden: both paths first look up what the
 * element needs, once, then reach the subclass hook only if the element is enabled.
 */
#include "scenery/map/Item.h"

#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "scenery/map/MapSettings.h"

namespace Quillmark::Map {

void Item::Prepare() {
  if (m_prepared) return;
  m_prepared = true;
  // Optional: a map without its settings animates with the default timings.
  m_settings = Platform::FindObjectOfType<MapSettings>(true);
  OnPrepare();
}

const MapTimings& Item::settings() const {
  static const MapTimings s_defaults;
  const MapSettings* found = m_settings.Get();
  return found ? found->timings() : s_defaults;
}

void Item::Show(Callback callback) {
  Prepare();
  // For a disabled element the callback is dropped, not run, so callers cannot count on it.
  if (isActive()) OnShow(std::move(callback));
}

void Item::Hide(Callback callback) {
  Prepare();
  if (isActive()) OnHide(std::move(callback));
}

void Item::DeactivateItself() { gameObject().SetActive(false); }

void Item::OnShow(Callback) { gameObject().SetActive(true); }

}  // namespace Quillmark::Map
