/*
 * Runs a district through the hooks that Item calls. OnPrepare collects the layers and the cursor
 * and sets up the fade; the public setters call Prepare first, so they work before the district
 * has ever been active. Showing plays the fade and shows the current layer, while hiding is passed
 * on to that layer alone.
 */
#include "scenery/map/District.h"

#include "platform/animation/AnimationSettings.h"
#include "platform/animation/CanvasFade.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "scenery/map/Layer.h"

namespace Quillmark::Map {

void District::OnPrepare() {
  for (Layer* found : GetComponentsInChildren<Layer>(true)) m_layers.emplace_back(found);
  m_cursor = gameObject().FindChild("Cursor");
  if (m_cursor) m_cursor->SetActive(false);
  auto* group = GetComponent<Platform::CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<Platform::CanvasGroup>();
  // Starts transparent; the fade below brings alpha to its target of 1 in half a second.
  group->alpha = 0;
  auto& fade = gameObject().AddComponent<Platform::CanvasFade>();
  Platform::AnimationSettings settings;
  settings.Set("Duration", 0.5f).Set("Curve", Platform::AnimationCurve::EaseInOut(0, 0, 1, 1)).Set("Target", 1.0f);
  fade.Initialize(settings);
  m_fade = fade;
}

// An index out of range gives null, not an error: with three layers, -1 and 3 both do. Callers
// then simply show or hide nothing.
Layer* District::layer(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_layers.size()) return nullptr;
  return m_layers[static_cast<size_t>(index)].Get();
}

void District::OnShow(Callback) {
  gameObject().SetActive(true);
  if (m_fade) m_fade->Play();
  if (Layer* current = layer(m_currentLayer)) current->Show();
}

void District::OnHide(Callback) {
  if (Layer* current = layer(m_currentLayer)) current->Hide();
}

void District::SetLayer(int32_t index) {
  Prepare();
  if (index == m_currentLayer) return;
  if (Layer* current = layer(m_currentLayer); current && current->isActive()) {
    const Platform::Ref<Layer> next = layer(index);
    current->Hide([next] {
      if (next) next->Show();
    });
  }
  // Changed at once, without waiting for the old layer to finish hiding, so a later OnShow already
  // uses the new index.
  m_currentLayer = index;
}

void District::EnablePlace(const std::string& name) {
  Prepare();
  for (const auto& each : m_layers)
    if (each) each->EnablePlace(name);
}

void District::DisablePlace(const std::string& name) {
  Prepare();
  for (const auto& each : m_layers)
    if (each) each->DisablePlace(name);
}

void District::SetCursorActive(bool value) {
  Prepare();
  if (m_cursor) m_cursor->SetActive(value);
}

}  // namespace Quillmark::Map
