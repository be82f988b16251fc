#pragma once

#include "platform/layout/Geometry.h"

namespace Platform {

class GameObject;

struct PointerEventData {
  Vector2 position;       // screen pixels
  Vector2 pressPosition;  // where the pointer went down
  Vector2 delta;          // since the previous event, screen pixels
  float scroll = 0;
  GameObject* hit = nullptr;  // the topmost raycast target under the pointer, if any
};

// Interfaces that interface components implement to receive pointer events; the router hands each
// event to the nearest object, from the hit upward, whose component implements the interface.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

// A press and a release on the same handler, without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

// Movement of a pressed pointer beyond the drag threshold; a drag cancels the click.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData& event) = 0;
  virtual void OnEndDrag(const PointerEventData&) {}
};

// The pointer came over the handler's object (or one of its children) or left it; the nearest
// handler from the topmost element under the pointer upward is the one hovered.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& event) = 0;
  virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

}  // namespace Platform
