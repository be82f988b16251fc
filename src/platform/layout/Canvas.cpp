/*
 * Keeps the list of enabled canvases and decides which of two canvases draws first. OnEnable
 * appends to the list and OnDisable erases from it, so its order is the enabling order. A canvas
 * with no other above it also registers itself on its own box, which from then on takes its size
 * and place from the screen. The list holds plain pointers, so a canvas has to leave it before it
 * dies.
 */
#include "platform/layout/Canvas.h"

#include <utility>

#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"

namespace Platform {

namespace {

std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{"Default", "Top"};
  return names;
}

}  // namespace

int SortingLayers::IndexOf(std::string_view name) {
  const auto& names = LayerNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  // A name that is not listed takes the place of "Default", wherever Set has put it, or 0 if that
  // is missing too.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == "Default") return static_cast<int>(i);
  return 0;
}

void SortingLayers::Set(std::vector<std::string> namesBackToFront) { LayerNames() = std::move(namesBackToFront); }

// Zero, negative and NaN values become 1, because sizes are divided by this factor.
void Canvas::SetScaleFactor(float value) { m_scaleFactor = value > 0 ? value : 1; }

bool Canvas::isRootCanvas() const {
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Does not stop at the first match: the last one kept is the outermost canvas.
  for (const GameObject* p = gameObject().parent(); p; p = p->parent())
    if (const Canvas* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

Canvas* Canvas::rootCanvas() { return const_cast<Canvas*>(std::as_const(*this).rootCanvas()); }

Vector2 Canvas::size() const {
  if (const auto* box = GetComponent<RectTransform>()) return box->rect().size();
  return Screen::size() / m_scaleFactor;
}

bool Canvas::DrawsBefore(const Canvas& a, const Canvas& b) {
  const bool aOverlay = a.rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay;
  const bool bOverlay = b.rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay;
  // If only b is an overlay, this returns true and a ends up underneath, whatever their layers
  // say.
  if (aOverlay != bOverlay) return !aOverlay;
  const int la = SortingLayers::IndexOf(a.sortingLayerName), lb = SortingLayers::IndexOf(b.sortingLayerName);
  if (la != lb) return la < lb;
  return a.sortingOrder < b.sortingOrder;
}

RectTransform& Canvas::Box() {
  if (auto* box = GetComponent<RectTransform>()) return *box;
  return gameObject().AddComponent<RectTransform>();
}

void Canvas::Awake() { Box(); }

const std::vector<Canvas*>& Canvas::Enabled() { return EnabledCanvases(); }

void Canvas::OnEnable() {
  if (isRootCanvas()) Box().SetDrivingCanvas(this);
  EnabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
  std::erase(EnabledCanvases(), this);
  // Another canvas may be driving the box by now; only this one's pointer is cleared.
  if (auto* box = GetComponent<RectTransform>(); box && box->drivingCanvas() == this) box->SetDrivingCanvas(nullptr);
}

}  // namespace Platform
