/*
 * Prepares a new offline game, asking first when a save exists. Execute either raises onValidation
 * at once or leaves that to the popup's answer. OnValidation, added as a code listener in Start,
 * writes the settings; MenuEvent::Invoke calls listeners before the scene's target actions, so
 * those already find the player and names stored.
 */
#include "flow/menus/StartBot.h"

#include <filesystem>
#include <system_error>

#include "engine/settings/PlayerSettings.h"
#include "flow/menus/PlayerActions.h"
#include "flow/popup/Popup.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/Log.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

void StartBot::Fields(Platform::FieldList<StartBot>& f) {
  QM_FIELD(f, onValidation);
  QM_FIELD(f, m_playerName);
  QM_FIELD(f, m_botName);
  QM_FIELD(f, m_player);
}

void StartBot::Start() {
  onValidation.Add([this] { OnValidation(); });
}

void StartBot::Execute() {
  PlayerSettings::instance().Add("Online", Nrbf::Value(false));
  const std::filesystem::path save = Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName;
  std::error_code error;
  if (!std::filesystem::exists(save, error)) {
    onValidation.Invoke();
    return;
  }
  // The popup outlives scene loads, so its answer may come after this action is destroyed; the Ref
  // lets the callback notice that, where a plain pointer would dangle.
  Platform::Ref<StartBot> self(this);
  Popup::instance().Activate(
      HardCodedMessages::GetMessage("Erase current game"), Popup::Type::ValidationBox, [self, save](bool confirmed) {
        StartBot* action = self.Get();
        if (!confirmed || !action) return;
        std::error_code removal;
        // A save that is already gone sets no error, so the new game still starts.
        std::filesystem::remove(save, removal);
        if (removal) {
          // The old game would be resumed instead of the new one.
          Platform::Log::Error("\"" + save.string() + "\" cannot be deleted: " + removal.message(),
                               action->gameObject().name);
          return;
        }
        action->onValidation.Invoke();
      });
}

void StartBot::OnValidation() {
  const int32_t player = m_player ? m_player->AsInt() : 0;
  PlayerSettings& settings = PlayerSettings::instance();
  settings.Add("Player", Nrbf::Value(player));
  if (const MenuItem* name = m_playerName.Get())
    settings.Add(PlayerNameKey(player), Nrbf::Value::String(name->m_value));
  // The bot gets the other of the first two names: "Name2" when the player is 0, "Name1" when the
  // player is 1. Without the item, the stored name stays.
  if (const MenuItem* bot = m_botName.Get())
    settings.Add(PlayerNameKey(player == 0 ? 1 : 0), Nrbf::Value::String(bot->m_value));
}

}  // namespace Quillmark
