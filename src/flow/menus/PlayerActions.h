#pragma once

#include <cstdint>
#include <string>

#include "flow/menus/MenuEvent.h"
#include "platform/resources/Fields.h"
#include "platform/ui/MenuAction.h"

// The menu actions that write the next game's choices into the player settings, the engine settings
// and the language manager, and two that only wire scenes.
namespace Quillmark {

// The player setting holding a player's character name: "Name1" for player index 0 … "Name32".
std::string PlayerNameKey(int32_t player);

class SetOnlineAction : public Platform::MenuAction {
 public:
  bool online = false;
  void Execute() override;
  static void Fields(Platform::FieldList<SetOnlineAction>& f);
};

class SetPlayer : public Platform::MenuAction {
 public:
  int32_t player = 0;
  void Execute() override;
  static void Fields(Platform::FieldList<SetPlayer>& f);
};

// Writes `desiredName` under PlayerNameKey(player).
class SetPlayerName : public Platform::MenuAction {
 public:
  int32_t player = 0;
  std::string desiredName;
  void Execute() override;
  static void Fields(Platform::FieldList<SetPlayerName>& f);
};

// The local player of the engine setting "Loader Data".
class SelectPlayerAction : public Platform::MenuAction {
 public:
  int32_t m_player = 0;
  void Execute() override;
  static void Fields(Platform::FieldList<SelectPlayerAction>& f);
};

// Switches the language by name; a name the settings do not list is logged and changes nothing.
class SelectLanguageAction : public Platform::MenuAction {
 public:
  std::string m_language;
  void Execute() override;
  static void Fields(Platform::FieldList<SelectLanguageAction>& f);
};

class EventAction : public Platform::MenuAction {
 public:
  MenuEvent onEvent;
  void Execute() override { onEvent.Invoke(); }
  static void Fields(Platform::FieldList<EventAction>& f);
};

// Shows or hides `target` (opens and closes the menus' panels).
class SetActiveAction : public Platform::MenuAction {
 public:
  Platform::Ref<Platform::GameObject> target;
  bool active = true;
  void Execute() override;
  static void Fields(Platform::FieldList<SetActiveAction>& f);
};

}  // namespace Quillmark
