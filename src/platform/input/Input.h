#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/layout/Geometry.h"

namespace Platform {

class RectTransform;

enum class KeyCode {
  None = 0,
  Escape,  // also the back key of phones
  Return,
  KeypadEnter,
  Backspace,
  Delete,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  Tab,
  Space,
};

// One raw event of a frame, as a frontend reads it or a script injects it.
struct InputEvent {
  enum class Type { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Text, Scroll };
  Type type;
  KeyCode key = KeyCode::None;
  Vector2 position;  // screen pixels, origin bottom-left
  std::string text;  // UTF-8, for Text
  float scroll = 0;  // wheel steps, positive away from the user
};

// Keyboard and pointer state of the current frame. Events queued since the previous frame are taken
// at the start of the frame (InputSystem::RunFrame), so a key pressed and released between two
// frames reads as both down and up in that frame. Main thread only.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // The primary pointer (left mouse button, or a touch).
  static bool GetMouseButton();
  static bool GetMouseButtonDown();
  static bool GetMouseButtonUp();
  static Vector2 mousePosition();
  // Text typed during this frame, UTF-8.
  static const std::string& inputString();

  // Queued for the next frame (frontends, headless scripts, tests).
  static void Push(InputEvent event);
  static void InjectKeyPress(KeyCode key);          // down and up
  static void InjectTap(Vector2 position);          // pointer down and up at one point
  static void InjectTap(const RectTransform& box);  // at the centre of the box on screen
  static void InjectDrag(Vector2 from, Vector2 to, int steps = 4);
  static void InjectText(std::string_view utf8);

  // Takes the queued events as this frame's (InputSystem does it once per frame).
  static const std::vector<InputEvent>& BeginFrame();
  // Forgets all state and queued events (tests, scene host restarts).
  static void Reset();
};

}  // namespace Platform
