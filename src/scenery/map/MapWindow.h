#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
class Button;
class CanvasGroup;
}  // namespace Platform

namespace Quillmark::Map {

class Map;

// Where the player finds the story's map: a framed map button in the game's top bar, shown only
// while the story has the map active, opens `window` over the conversation; a click anywhere on it,
// or Escape, closes it. The map itself lives inside the window, so it is never drawn under the
// bubbles. While the window is open it holds the keyboard, so the game underneath stays put.
class MapWindow final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<MapWindow>& fields);  // authored fields of templates

  Platform::Ref<Map> map;
  Platform::Ref<Platform::Button> openButton;
  Platform::Ref<Platform::CanvasGroup> window;
  Platform::Ref<Platform::Button> closeButton;

  bool isOpen() const { return m_open; }
  // Nothing while the story has the map put away.
  void Open();
  void Close();

 protected:
  void Awake() override;
  void Update() override;
  // Escape is read after every Update, so the in-game menu leaves this frame's Escape to the window.
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Show(bool shown);

  bool m_open = false;
};

}  // namespace Quillmark::Map
