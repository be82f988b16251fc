#pragma once

#include <cstdint>

#include "flow/menus/MenuEvent.h"
#include "flow/menus/MenuItem.h"
#include "platform/resources/Fields.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// Starts a new offline game against the bot. When an offline game is saved, the player is asked
// first ("Erase current game"): confirming deletes that save, declining changes nothing but the
// "Online" setting. Then the chosen player and both character names are written and onValidation is
// raised (the scene loads the game from there).
class StartBot : public Platform::MenuAction {
 public:
  MenuEvent onValidation;
  Platform::Ref<MenuItem> m_playerName;
  Platform::Ref<MenuItem> m_botName;
  Platform::Ref<MenuItem> m_player;

  void Execute() override;

  static void Fields(Platform::FieldList<StartBot>& f);

 protected:
  void Start() override;

 private:
  void OnValidation();
};

}  // namespace Quillmark
