#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flow/menus/SetCharacter.h"
#include "flow/texts/EditableText.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// What the continue panel shows of an online room (from the room list of the online client).
struct ContinueRoom {
  std::string id;
  std::string partnerUsername;
  std::string user1AvatarName;
  std::string user2AvatarName;
  int32_t avatarNumber = 0;
};

// The game about to be continued: whom the player plays, with whom, and their pictures.
class ContinuePanel : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> m_player;
  Platform::Ref<Platform::Text> m_partner;
  Platform::Ref<EditableText> m_partnerUsername;
  Platform::Ref<SetCharacter> m_playerCharacter;
  Platform::Ref<SetCharacter> m_partnerCharacter;
  // What names a game's two sides (headings, names, pictures): left out while there is no game to
  // show, rather than naming nobody.
  std::vector<Platform::Ref<Platform::GameObject>> m_gameDetails;
  // The button that continues the offline game: offered only while there is one.
  Platform::Ref<Platform::GameObject> m_offlinePlay;
  // Shows the offline game when the panel is enabled.
  bool offlineOnEnable = true;

  // The room's names and side (the online client makes the room current).
  void SetOnlineValues(const ContinueRoom& room);
  // The offline save's names and side; for a game started without names, the characters its
  // story's cast names; nothing before a save exists. A save that cannot be read is logged and its
  // names say so.
  void SetOfflineValues();

  static void Fields(Platform::FieldList<ContinuePanel>& f);

 protected:
  void OnEnable() override;

 private:
  Platform::Task SetOfflineValuesOnceShown();
  void ShowGame(bool shown);
  void SetValues(const std::string& partnerUsername, const std::string& name1, const std::string& name2,
                 int32_t player);
};

}  // namespace Quillmark
