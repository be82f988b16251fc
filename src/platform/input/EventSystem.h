#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/layout/Geometry.h"

namespace Platform {

class GameObject;
class Selectable;

// Routes the frame's pointer and text events to the interface, once per frame at the input phase:
// a press goes to the topmost raycast target under the pointer (RenderTree::Raycast: inactive
// objects, disabled graphics and groups that do not block raycasts are passed over), then up its
// parents to the nearest handler; a release on the handler that was pressed, without a drag, is a
// click; the pressed control becomes the selection, and typed text and editing keys go to the
// selected control. Process-wide, main thread only.
class EventSystem {
 public:
  // Moving a pressed pointer further than this (screen pixels) starts a drag.
  static inline float pixelDragThreshold = 10;

  // Takes the queued input (Input::BeginFrame) and routes it. Runs at most once per frame, however
  // often it is called; frontends call it from their input phase.
  static void RunFrame();
  // Routes the given events now (tests that drive the router without frames).
  static void Route(const std::vector<InputEvent>& events);

  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* object);
  // The object the pointer is pressing, while it is down.
  static GameObject* pressedGameObject();

  // Forgets presses and the selection (tests).
  static void Reset();
};

}  // namespace Platform
