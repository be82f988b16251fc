/*
 * Routes four buttons and the Escape key through Open and Close, the two methods that change
 * m_open. Each of them pairs the flag with one Modal call and the panel's visibility, so they
 * return early when the flag already has the wanted value.
 */
#include "display/GameMenu.h"

#include "flow/popup/Popup.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Modal.h"

namespace Quillmark {

void GameMenu::Fields(Platform::FieldList<GameMenu>& fields) {
  QM_FIELD(fields, panel);
  QM_FIELD(fields, main);
  QM_FIELD(fields, settings);
  QM_FIELD(fields, openButton);
  QM_FIELD(fields, resume);
  QM_FIELD(fields, mainMenu);
  QM_FIELD(fields, quit);
}

void GameMenu::Awake() {
  const Platform::Ref<GameMenu> self(this);
  // The handler keeps a reference to the menu and looks it up at each click, so a click after the
  // menu is gone does nothing.
  const auto on = [self](Platform::Ref<Platform::Button>& button, auto action) {
    if (Platform::Button* control = button.Get())
      control->onClick.Add([self, action] {
        if (GameMenu* menu = self.Get()) action(*menu);
      });
  };
  on(openButton, [](GameMenu& menu) { menu.Open(); });
  on(resume, [](GameMenu& menu) { menu.Close(); });
  on(mainMenu, [](GameMenu& menu) {
    // Closing first means listeners run with isOpen() false and the Modal call already undone.
    menu.Close();
    menu.onMainMenu.Invoke();
  });
  on(quit, [](GameMenu& menu) {
    menu.Close();
    menu.onQuit.Invoke();
  });
  if (Platform::GameObject* shown = panel.Get()) shown->SetActive(false);
}

void GameMenu::Open() {
  if (m_open) return;
  Platform::GameObject* shown = panel.Get();
  // Without a panel, leave before touching the flag or Modal, so nothing is left open unseen.
  if (!shown) return;
  m_open = true;
  Platform::Modal::Open();
  shown->SetActive(true);
  if (Platform::GameObject* page = main.Get()) page->SetActive(true);
  if (Platform::GameObject* page = settings.Get()) page->SetActive(false);
}

void GameMenu::Close() {
  if (!m_open) return;
  m_open = false;
  Platform::Modal::Close();
  if (Platform::GameObject* shown = panel.Get()) shown->SetActive(false);
}

void GameMenu::Update() {
  if (!Platform::Input::GetKeyDown(Platform::KeyCode::Escape)) return;
  // A popup takes Escape for itself.
  if (const Popup* popup = Popup::TryInstance(); popup && popup->isShown()) return;
  // Another piece over the game (the map's window) takes this Escape to close itself.
  if (!m_open && Platform::Modal::open()) return;
  if (m_open)
    Close();
  else
    Open();
}

// A menu destroyed while open still makes its matching Modal::Close call.
void GameMenu::OnDestroy() { Close(); }

}  // namespace Quillmark
