#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class Button;
}  // namespace Platform

namespace Quillmark {

// The in-game menu: the menu button in a corner of the game, or Escape, opens `panel` over the
// game (its `main` page: resume, settings, main menu, quit); Escape or Resume closes it. While it
// is open the keys of the game underneath do nothing. Settings is a page of the panel, wired in
// the scene. Main menu and Quit are the program's to carry out, once the game is saved: it listens
// to onMainMenu and onQuit.
class GameMenu final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<GameMenu>& fields);  // authored fields of templates

  Platform::Ref<Platform::GameObject> panel;
  // The first page; the other pages (settings) are closed when the menu opens.
  Platform::Ref<Platform::GameObject> main;
  Platform::Ref<Platform::GameObject> settings;
  Platform::Ref<Platform::Button> openButton;
  Platform::Ref<Platform::Button> resume;
  Platform::Ref<Platform::Button> mainMenu;
  Platform::Ref<Platform::Button> quit;

  Platform::EventList<> onMainMenu;
  Platform::EventList<> onQuit;

  bool isOpen() const { return m_open; }
  void Open();
  void Close();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool m_open = false;
};

}  // namespace Quillmark
