/*
 * Opens and closes the map's window through its canvas group, keeping m_open, the modal state and
 * the visible state in step. Button clicks, Escape, disabling and the story putting the map away
 * all end in the same Close. Its early return lets Update call it on every frame without an active
 * map.
 */
#include "scenery/map/MapWindow.h"

#include "flow/popup/Popup.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Modal.h"
#include "scenery/map/Map.h"

namespace Quillmark::Map {

void MapWindow::Fields(Platform::FieldList<MapWindow>& fields) {
  QM_FIELD(fields, map);
  QM_FIELD(fields, openButton);
  QM_FIELD(fields, window);
  QM_FIELD(fields, closeButton);
}

void MapWindow::Awake() {
  const Platform::Ref<MapWindow> self(this);
  if (Platform::Button* button = openButton.Get())
    button->onClick.Add([self] {
      if (self) self->Open();
    });
  if (Platform::Button* button = closeButton.Get())
    button->onClick.Add([self] {
      if (self) self->Close();
    });
  // Close would return early here because m_open is still false, so the hidden look is applied
  // directly.
  Show(false);
}

void MapWindow::Open() {
  if (m_open || !map || !map->active()) return;
  m_open = true;
  Platform::Modal::Open();
  Show(true);
}

void MapWindow::Close() {
  // Pairs each Modal::Close with one earlier Modal::Open, however many paths ask to close.
  if (!m_open) return;
  m_open = false;
  Platform::Modal::Close();
  Show(false);
}

void MapWindow::Show(bool shown) {
  // The window stays active while closed: the map inside keeps playing its openings and closings.
  if (Platform::CanvasGroup* group = window.Get()) {
    group->alpha = shown ? 1.f : 0.f;
    group->blocksRaycasts = shown;
    group->interactable = shown;
  }
}

void MapWindow::Update() {
  const bool active = map && map->active();
  if (Platform::Button* button = openButton.Get(); button && button->gameObject().activeSelf() != active)
    button->gameObject().SetActive(active);
  if (!active) Close();
}

void MapWindow::LateUpdate() {
  if (!m_open || !Platform::Input::GetKeyDown(Platform::KeyCode::Escape)) return;
  // While a popup is shown, Escape leaves the map window open.
  if (const Popup* popup = Popup::TryInstance(); popup && popup->isShown()) return;
  Close();
}

void MapWindow::OnDisable() { Close(); }

}  // namespace Quillmark::Map
