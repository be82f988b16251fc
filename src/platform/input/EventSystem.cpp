/*
 * Turns a frame's input events into calls on components. Route takes the events in order; pointer
 * events raycast for a hit and climb from it to the nearest handler, while text and keys go to the
 * selected object. A press stores its handlers in the shared State, and the moves and the release
 * that follow use those stored handlers instead of searching for new receivers. Handlers may
 * disable or destroy components, so stored references are looked up again for each event.
 */
#include "platform/input/EventSystem.h"

#include <cmath>
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/KeyboardHandler.h"
#include "platform/input/PointerHandlers.h"
#include "platform/render/RenderTree.h"
#include "platform/ui/Selectable.h"

namespace Platform {

namespace {

// The three handlers may sit on different objects: pressing a button inside a scrolling list can
// store the button for the click and the list for the drag.
struct Press {
  Ref<Component> down, click, drag;
  Vector2 pressPosition, lastPosition;
  bool active = false;
  bool dragging = false;
  bool eligibleForClick = false;
};

// lastFrame starts at -1 so that RunFrame also works in frame 0, before the first
// Time::BeginFrame.
struct State {
  Press press;
  Ref<Component> hovered;
  Ref<GameObject> selected;
  int64_t lastFrame = -1;
};

State& S() {
  static State state;
  return state;
}

// The nearest enabled component implementing I on `object` or its parents.
template <class I>
Component* FindHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parent()) {
    for (size_t i = 0; i < o->componentCount(); ++i) {
      Component& c = o->GetComponentAt(i);
      if (dynamic_cast<I*>(&c) && c.isActiveAndEnabled() && !c.IsDestroying()) return &c;
    }
  }
  return nullptr;
}

template <class I>
I* Alive(const Ref<Component>& ref) {
  Component* c = ref.Get();
  return c && c->isActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

GameObject* Hit(Vector2 position) { return RenderTree::Raycast(RenderTree::Build(), position); }

// Climbs past controls that are not interactable; a press with no interactable control above it
// clears the selection.
void Select(GameObject* hit) {
  Selectable* control = nullptr;
  for (GameObject* o = hit; o && !control; o = o->parent())
    if (auto* s = o->GetComponent<Selectable>(); s && s->IsInteractable()) control = s;
  EventSystem::SetSelectedGameObject(control ? &control->gameObject() : nullptr);
}

void PointerDown(Vector2 position) {
  Press& p = S().press;
  p = {};
  GameObject* hit = Hit(position);
  PointerEventData data{position, position, {}, 0, hit};
  p.active = true;
  p.pressPosition = p.lastPosition = position;
  p.eligibleForClick = true;
  p.click = FindHandler<IPointerClickHandler>(hit);
  p.drag = FindHandler<IDragHandler>(hit);
  // Selection changes first, so OnDeselect and OnSelect run before OnPointerDown.
  Select(hit);
  if (Component* down = FindHandler<IPointerDownHandler>(hit)) {
    p.down = down;
    dynamic_cast<IPointerDownHandler*>(down)->OnPointerDown(data);
  }
}

void PointerMove(Vector2 position) {
  Press& p = S().press;
  if (!p.active) return;
  PointerEventData data{position, p.pressPosition, position - p.lastPosition, 0, nullptr};
  p.lastPosition = position;
  IDragHandler* drag = Alive<IDragHandler>(p.drag);
  // Without a live drag handler the click stays eligible, however far the pointer moves.
  if (!drag) return;
  if (!p.dragging) {
    const Vector2 moved = position - p.pressPosition;
    // With the threshold at 10, a move from (100, 100) to (106, 108) measures exactly 10 and
    // starts the drag.
    if (std::hypot(moved.x, moved.y) < EventSystem::pixelDragThreshold) return;
    p.dragging = true;
    p.eligibleForClick = false;
    drag->OnBeginDrag(data);
    // The first OnDrag gets the whole distance from the press, so movement held back by the
    // threshold is not lost to the handler.
    data.delta = position - p.pressPosition;
  }
  drag->OnDrag(data);
}

void PointerUp(Vector2 position) {
  if (!S().press.active) return;
  // A release at a new position first counts as a move, so the drag handler sees the final
  // position, and a long enough jump becomes a drag instead of a click.
  if (S().press.lastPosition != position) PointerMove(position);
  Press p = std::move(S().press);
  // Cleared before any release callback, so pressedGameObject already returns null inside them.
  S().press = {};
  GameObject* hit = Hit(position);
  PointerEventData data{position, p.pressPosition, position - p.lastPosition, 0, hit};
  // The release goes to the component that took the press, wherever the pointer is now, provided
  // it also implements IPointerUpHandler.
  if (auto* up = Alive<IPointerUpHandler>(p.down)) up->OnPointerUp(data);
  // The handler is searched again from the release point, so letting go over a different handler
  // cancels the click.
  if (p.eligibleForClick && p.click.Get() && FindHandler<IPointerClickHandler>(hit) == p.click.Get())
    if (auto* click = Alive<IPointerClickHandler>(p.click)) click->OnPointerClick(data);
  if (p.dragging)
    if (auto* drag = Alive<IDragHandler>(p.drag)) drag->OnEndDrag(data);
}

// Once a frame at most: each look under the pointer walks the whole interface.
void Hover(Vector2 position) {
  Component* now = FindHandler<IPointerEnterHandler>(Hit(position));
  Component* before = S().hovered.Get();
  // Moving between children of one handler finds the same component and sends nothing.
  if (now == before) return;
  const PointerEventData data{position, position, {}, 0, nullptr};
  S().hovered = now;
  if (auto* left = dynamic_cast<IPointerEnterHandler*>(before)) left->OnPointerExit(data);
  if (auto* entered = dynamic_cast<IPointerEnterHandler*>(now)) entered->OnPointerEnter(data);
}

void Scroll(Vector2 position, float amount) {
  GameObject* hit = Hit(position);
  if (Component* c = FindHandler<IScrollHandler>(hit))
    dynamic_cast<IScrollHandler*>(c)->OnScroll({position, position, {}, amount, hit});
}

// Looks only at the selected object's own components; unlike pointer events, keys do not climb to
// parents.
IKeyboardHandler* Keyboard() {
  GameObject* selected = S().selected.Get();
  if (!selected || !selected->activeInHierarchy()) return nullptr;
  for (size_t i = 0; i < selected->componentCount(); ++i) {
    Component& c = selected->GetComponentAt(i);
    if (auto* k = dynamic_cast<IKeyboardHandler*>(&c); k && c.isActiveAndEnabled()) return k;
  }
  return nullptr;
}

}  // namespace

void EventSystem::RunFrame() {
  if (S().lastFrame == Time::frameCount()) return;
  // Recorded before routing, so a handler that calls RunFrame again returns at once.
  S().lastFrame = Time::frameCount();
  Route(Input::BeginFrame());
}

void EventSystem::Route(const std::vector<InputEvent>& events) {
  std::optional<Vector2> pointer;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        PointerDown(e.position);
        pointer = e.position;
        break;
      case InputEvent::Type::PointerMove:
        PointerMove(e.position);
        pointer = e.position;
        break;
      case InputEvent::Type::PointerUp:
        PointerUp(e.position);
        pointer = e.position;
        break;
      case InputEvent::Type::Scroll:
        Scroll(e.position, e.scroll);
        break;
      case InputEvent::Type::Text:
        if (IKeyboardHandler* k = Keyboard()) k->OnTextInput(e.text);
        break;
      case InputEvent::Type::KeyDown:
        if (IKeyboardHandler* k = Keyboard()) k->OnKey(e.key);
        break;
      case InputEvent::Type::KeyUp:
        break;
    }
  }
  // Only the last pointer position counts: after moves to A, B and C in one frame, hover is tested
  // at C alone.
  if (pointer) Hover(*pointer);
}

GameObject* EventSystem::currentSelectedGameObject() { return S().selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* previous = S().selected.Get();
  if (previous == object) return;
  // Stored before the callbacks, so they read the new selection, and selecting the same object
  // again from inside them ends at the check above.
  S().selected = object;
  if (previous)
    if (auto* s = previous->GetComponent<Selectable>()) s->OnDeselect();
  if (object)
    if (auto* s = object->GetComponent<Selectable>()) s->OnSelect();
}

GameObject* EventSystem::pressedGameObject() {
  const Press& p = S().press;
  if (!p.active) return nullptr;
  for (const Ref<Component>* r : {&p.down, &p.click, &p.drag})
    if (Component* c = r->Get()) return &c->gameObject();
  return nullptr;
}

// Also drops the hovered component without sending OnPointerExit, and lets the current frame be
// routed once more.
void EventSystem::Reset() { S() = State{}; }

}  // namespace Platform
