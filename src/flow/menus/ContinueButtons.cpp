/*
 * Decides which continue buttons a menu offers, from two sources: the save file on disk, known at
 * once, and the count of online rooms, which comes through a callback. Single buttons start from
 * IsActive when enabled. The three-button group is first put in mode None, then a task waits for
 * the room count, checks the file and sets the final mode.
 */
#include "flow/menus/ContinueButtons.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/settings/PlayerSettings.h"
#include "flow/save/OfflineDataManager.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

// The error_code overload does not throw: a folder that cannot be examined counts as having no
// save.
bool OfflineSaveExists() {
  std::error_code error;
  return std::filesystem::exists(Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName, error);
}

void ContinueButton::Fields(Platform::FieldList<ContinueButton>& f) { QM_FIELD(f, m_button); }
void OfflineContinueButton::Fields(Platform::FieldList<OfflineContinueButton>& f) { QM_FIELD(f, m_button); }
void OnlineContinueButton::Fields(Platform::FieldList<OnlineContinueButton>& f) { QM_FIELD(f, m_button); }

void ContinueButton::OnEnable() {
  if (!m_button) m_button = GetComponent<Platform::Button>();
  SetInteractable(IsActive());
}

void ContinueButton::SetInteractable(bool value) {
  if (Platform::Button* button = m_button.Get()) button->interactable = value;
}

// Answers false for now and lets the callback enable the button later. The callback holds a Ref
// and tests it, since the button may be gone when the answer comes.
bool OnlineContinueButton::IsActive() {
  Platform::Ref<OnlineContinueButton> self(this);
  OnlineRooms::Count([self](const std::string& error, int32_t rooms) {
    if (OnlineContinueButton* button = self.Get(); button && error.empty() && rooms > 0) button->SetInteractable(true);
  });
  return false;
}

void OnlineOnlyButton::Fields(Platform::FieldList<OnlineOnlyButton>& f) { QM_FIELD(f, m_button); }

void OnlineOnlyButton::Awake() {
  PlayerSettings::instance();
  if (!m_button) m_button = GetComponent<Platform::Button>();
}

void OnlineOnlyButton::Start() {
  const Nrbf::Value online = PlayerSettings::instance().Get("Online");
  // Null when the setting is missing or holds another type, which leaves the button disabled just
  // as false does.
  const bool* flag = online.Get<bool>();
  if (Platform::Button* button = m_button.Get()) button->interactable = flag && *flag;
}

void ContinueButtons::Fields(Platform::FieldList<ContinueButtons>& f) {
  QM_FIELD(f, online);
  QM_FIELD(f, offline);
  QM_FIELD(f, both);
}

void ContinueButtons::SetMode(Mode mode) {
  const auto value = static_cast<int32_t>(mode);
  if (value < 0 || value > 3) return;
  m_mode = mode;
  auto show = [](const Platform::Ref<Platform::Button>& button, bool shown) {
    if (Platform::Button* target = button.Get()) target->gameObject().SetActive(shown);
  };
  show(online, mode == Mode::Online);
  show(offline, mode == Mode::Offline);
  // With nothing to continue, the combined button stays visible but disabled, so the menu keeps a
  // button in that place.
  show(both, mode == Mode::None || mode == Mode::Both);
  if (Platform::Button* combined = both.Get()) combined->interactable = mode == Mode::Both;
}

void ContinueButtonsManager::Fields(Platform::FieldList<ContinueButtonsManager>& f) { QM_FIELD(f, m_continueButtons); }

void ContinueButtonsManager::ApplyMode() {
  if (!m_continueButtons) m_continueButtons = GetComponent<ContinueButtons>();
  if (ContinueButtons* buttons = m_continueButtons.Get()) buttons->SetMode(ContinueButtons::Mode::None);
  StartTask(FindMode());
}

// Adds 1 for an online room and 2 for the offline save, matching the values of Mode: a room and a
// save give 3, Both; a save alone gives 2, Offline.
Platform::Task ContinueButtonsManager::FindMode() {
  int32_t mode = 0;
  struct Reply {
    std::optional<bool> roomsToContinue;
  };
  auto reply = std::make_shared<Reply>();
  // The callback shares ownership of the reply, so it never writes into a finished task. When
  // Count returns false no answer will come, and the wait is skipped.
  if (OnlineRooms::Count(
          [reply](const std::string& error, int32_t rooms) { reply->roomsToContinue = error.empty() && rooms > 0; })) {
    Platform::WaitUntil answered([reply] { return reply->roomsToContinue.has_value(); });
    co_await answered;
    if (*reply->roomsToContinue) mode += 1;
  }
  if (OfflineSaveExists()) mode += 2;
  if (ContinueButtons* buttons = m_continueButtons.Get()) buttons->SetMode(static_cast<ContinueButtons::Mode>(mode));
}

void CountGamesToContinue::Execute() {
  if (auto* manager = GetComponent<ContinueButtonsManager>()) manager->ApplyMode();
}

}  // namespace Quillmark
