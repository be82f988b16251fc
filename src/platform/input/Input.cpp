/*
 * Collects input events in a queue and turns them into per-frame state. Push and the Inject
 * helpers only append to the queue, so the getters do not change until BeginFrame takes the batch
 * and replays it in order. Held keys and the pointer position carry over between frames, while the
 * down and up edges and the typed text are rebuilt each time.
 */
#include "platform/input/Input.h"

#include <set>

#include "platform/layout/RectTransform.h"

namespace Platform {

namespace {

struct State {
  std::vector<InputEvent> queued;
  std::vector<InputEvent> frame;
  std::set<KeyCode> held, down, up;
  bool pointerHeld = false, pointerDown = false, pointerUp = false;
  Vector2 pointer;
  std::string typed;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

bool Input::GetKey(KeyCode key) { return S().held.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().down.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().up.count(key) > 0; }
bool Input::GetMouseButton() { return S().pointerHeld; }
bool Input::GetMouseButtonDown() { return S().pointerDown; }
bool Input::GetMouseButtonUp() { return S().pointerUp; }
Vector2 Input::mousePosition() { return S().pointer; }
const std::string& Input::inputString() { return S().typed; }

void Input::Push(InputEvent event) { S().queued.push_back(std::move(event)); }

void Input::InjectKeyPress(KeyCode key) {
  Push({InputEvent::Type::KeyDown, key, {}, {}, 0});
  Push({InputEvent::Type::KeyUp, key, {}, {}, 0});
}

void Input::InjectTap(Vector2 position) {
  Push({InputEvent::Type::PointerDown, KeyCode::None, position, {}, 0});
  Push({InputEvent::Type::PointerUp, KeyCode::None, position, {}, 0});
}

void Input::InjectTap(const RectTransform& box) { InjectTap(box.ScreenRect().center()); }

// Moves are spaced evenly and the last lands on the target: from x 0 to 100 in 4 steps gives 25,
// 50, 75 and 100. Step counts below 1 are raised to 1, which also avoids dividing by zero.
void Input::InjectDrag(Vector2 from, Vector2 to, int steps) {
  if (steps < 1) steps = 1;
  Push({InputEvent::Type::PointerDown, KeyCode::None, from, {}, 0});
  for (int i = 1; i <= steps; ++i)
    Push({InputEvent::Type::PointerMove, KeyCode::None, Vector2::Lerp(from, to, static_cast<float>(i) / steps), {}, 0});
  Push({InputEvent::Type::PointerUp, KeyCode::None, to, {}, 0});
}

void Input::InjectText(std::string_view utf8) {
  Push({InputEvent::Type::Text, KeyCode::None, {}, std::string(utf8), 0});
}

// The returned vector is replaced by the next call. Events pushed while a caller walks it go to
// the queue and arrive in the next frame.
const std::vector<InputEvent>& Input::BeginFrame() {
  State& s = S();
  s.down.clear();
  s.up.clear();
  s.pointerDown = s.pointerUp = false;
  s.typed.clear();
  s.frame = std::move(s.queued);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  s.queued.clear();
  for (const InputEvent& e : s.frame) {
    switch (e.type) {
      case InputEvent::Type::KeyDown:
        // A repeated KeyDown for a key already held is not a new press.
        if (s.held.insert(e.key).second) s.down.insert(e.key);
        break;
      case InputEvent::Type::KeyUp:
        // A KeyUp counts only if the key was held. Down and up in one batch leave the key in both
        // edge sets but not in held.
        if (s.held.erase(e.key)) s.up.insert(e.key);
        break;
      case InputEvent::Type::PointerDown:
        s.pointer = e.position;
        s.pointerHeld = s.pointerDown = true;
        break;
      case InputEvent::Type::PointerMove:
        s.pointer = e.position;
        break;
      case InputEvent::Type::PointerUp:
        s.pointer = e.position;
        // A release without a press sets no edge, though it still moves the pointer.
        if (s.pointerHeld) s.pointerUp = true;
        s.pointerHeld = false;
        break;
      case InputEvent::Type::Text:
        s.typed += e.text;
        break;
      case InputEvent::Type::Scroll:
        break;
    }
  }
  return s.frame;
}

void Input::Reset() { S() = State{}; }

}  // namespace Platform
