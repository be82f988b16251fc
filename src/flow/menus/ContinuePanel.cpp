/*
 * Fills the panel that describes a game to continue, either from an online room or from the
 * offline save file. Both paths end the same way: ShowGame switches the detail objects on or off,
 * then SetValues writes names and pictures. The offline path reads the save without restoring the
 * story, and turns a failed read into a message on the panel. Player index 0 goes with the first
 * name and any other index with the second.
 */
#include "flow/menus/ContinuePanel.h"

#include <exception>

#include "engine/story/StoryNrbf.h"
#include "engine/texts/StoryCast.h"
#include "flow/menus/ContinueButtons.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

namespace {

// A value of another type counts as missing, so an odd entry costs only its own text.
std::string StringOr(const GameDataTable& data, std::string_view key, const std::string& fallback) {
  const Nrbf::Value* value = data.Find(key);
  return value && value->IsString() ? value->AsString() : fallback;
}

}  // namespace

void ContinuePanel::Fields(Platform::FieldList<ContinuePanel>& f) {
  QM_FIELD(f, m_player);
  QM_FIELD(f, m_partner);
  QM_FIELD(f, m_partnerUsername);
  QM_FIELD(f, m_playerCharacter);
  QM_FIELD(f, m_partnerCharacter);
  QM_FIELD(f, m_gameDetails);
  QM_FIELD(f, m_offlinePlay);
  QM_FIELD(f, offlineOnEnable);
}

void ContinuePanel::OnEnable() {
  if (offlineOnEnable) StartTask(SetOfflineValuesOnceShown());
}

Platform::Task ContinuePanel::SetOfflineValuesOnceShown() {
  // The labels below take their texts when they wake, after this panel's OnEnable.
  co_await Platform::EndOfFrame{};
  SetOfflineValues();
}

// The room gives both character names in player order; avatarNumber then picks which of them is
// the local player's.
void ContinuePanel::SetOnlineValues(const ContinueRoom& room) {
  ShowGame(true);
  SetValues(room.partnerUsername, room.user1AvatarName, room.user2AvatarName, room.avatarNumber);
}

// Without a save the names stay "None" and the details are hidden. Each lookup inside "GameData"
// is optional: a missing player leaves index 0, and a missing story file leaves the name empty, so
// no cast is consulted.
void ContinuePanel::SetOfflineValues() {
  const std::string none = HardCodedMessages::GetMessage("None");
  std::string name1 = none;
  std::string name2 = none;
  int32_t player = 0;
  bool shown = false;
  const auto path = Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName;
  try {
    if (const auto table = SaveFile::Read(path)) {
      shown = true;
      const GameDataTable& data = **table;
      std::string story;
      if (const Nrbf::Value* game = data.Find("GameData"))
        if (const Nrbf::ClassObject* record = game->FindClass(StoryNrbf::StoryDataType)) {
          if (const Nrbf::Value* index = record->Find("player"); index && index->Get<int32_t>())
            player = *index->Get<int32_t>();
          const Nrbf::Value* saved = record->Find("story");
          if (const Nrbf::ClassObject* file = saved ? saved->FindClass(StoryNrbf::StoryType) : nullptr)
            if (const Nrbf::Value* name = file->Find("file"); name && name->IsString()) story = name->AsString();
        }
      // A game started without choosing names (straight from the command line) plays the
      // characters its story names, as the game itself calls them.
      const auto named = [&](int32_t who) { return StoryCast::CharacterNameOf(story, who).value_or(none); };
      // A name saved in the table wins, then the cast's name for that index, then "None". "Name1"
      // belongs to index 0 and "Name2" to index 1.
      name1 = StringOr(data, "Name1", story.empty() ? none : named(0));
      name2 = StringOr(data, "Name2", story.empty() ? none : named(1));
    }
  } catch (const std::exception& e) {
    // Continuing it says what can be done with it; the panel says it cannot be read.
    Platform::Log::Error(std::string("The offline game cannot be shown: ") + e.what(), gameObject().name);
    // The details are shown even though reading failed, because the message takes the place of a
    // character name among them.
    name1 = HardCodedMessages::GetMessage("Save unreadable");
    shown = true;
  }
  // Objects are activated before their texts are set, since labels take their own texts when they
  // wake and could replace these.
  ShowGame(shown);
  SetValues(HardCodedMessages::GetMessage("Bot"), name1, name2, player);
}

void ContinuePanel::ShowGame(bool shown) {
  for (const Platform::Ref<Platform::GameObject>& detail : m_gameDetails)
    if (Platform::GameObject* object = detail.Get()) object->SetActive(shown);
  // Depends on the file being there, not on shown: an unreadable save can still be opened from
  // here.
  if (Platform::GameObject* play = m_offlinePlay.Get()) play->SetActive(OfflineSaveExists());
}

void ContinuePanel::SetValues(const std::string& partnerUsername, const std::string& name1, const std::string& name2,
                              int32_t player) {
  // For player 1, name2 goes to the player's label and name1 to the partner's, with pictures for 1
  // and 0; for player 0 it is the reverse.
  if (Platform::Text* label = m_player.Get()) label->SetText(player != 0 ? name2 : name1);
  // An online partner plays under their own name, already shown with "with": it is not said twice.
  const std::string& partner = player != 0 ? name1 : name2;
  if (Platform::Text* label = m_partner.Get()) label->SetText(partner == partnerUsername ? "" : partner);
  if (SetCharacter* picture = m_playerCharacter.Get()) picture->Set(SetCharacter::OfPlayer(player));
  if (SetCharacter* picture = m_partnerCharacter.Get()) picture->Set(SetCharacter::OfPlayer(player == 0 ? 1 : 0));
  if (EditableText* username = m_partnerUsername.Get()) username->UpdatePart("Username", partnerUsername);
}

}  // namespace Quillmark
