/*
 * Applies the choices made in the menus to the player settings, the engine's loader record or the
 * language manager, and lets scenes chain events and toggle objects. For each action, Fields names
 * the members a scene file fills in, and Execute uses them when the action is run, for instance by
 * MenuEvent::Invoke.
 */
#include "flow/menus/PlayerActions.h"

#include "engine/settings/EngineSettings.h"
#include "engine/settings/Language.h"
#include "engine/settings/PlayerSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "platform/Log.h"

namespace Quillmark {

std::string PlayerNameKey(int32_t player) { return "Name" + std::to_string(player + 1); }

void SetOnlineAction::Fields(Platform::FieldList<SetOnlineAction>& f) { QM_FIELD(f, online); }
void SetOnlineAction::Execute() { PlayerSettings::instance().Add("Online", Nrbf::Value(online)); }

void SetPlayer::Fields(Platform::FieldList<SetPlayer>& f) { QM_FIELD(f, player); }
void SetPlayer::Execute() { PlayerSettings::instance().Add("Player", Nrbf::Value(player)); }

void SetPlayerName::Fields(Platform::FieldList<SetPlayerName>& f) {
  QM_FIELD(f, player);
  QM_FIELD(f, desiredName);
}
void SetPlayerName::Execute() {
  PlayerSettings::instance().Add(PlayerNameKey(player), Nrbf::Value::String(desiredName));
}

void SelectPlayerAction::Fields(Platform::FieldList<SelectPlayerAction>& f) { QM_FIELD(f, m_player); }
// Changes the loader record alone; the "Player" setting that SetPlayer writes keeps its value.
void SelectPlayerAction::Execute() {
  if (const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data"))
    loaderData->player = m_player;
  else
    Platform::Log::Error("The engine settings have no \"Loader Data\" to set the player in", gameObject().name);
}

void SelectLanguageAction::Fields(Platform::FieldList<SelectLanguageAction>& f) { QM_FIELD(f, m_language); }
void SelectLanguageAction::Execute() {
  if (!Language::instance().SetLanguage(m_language))
    Platform::Log::Error("\"" + m_language + "\" is not a language of the settings", gameObject().name);
}

// The event's targets must not lead back to this action's own object: Invoke would execute this
// action again, without end.
void EventAction::Fields(Platform::FieldList<EventAction>& f) { QM_FIELD(f, onEvent); }

void SetActiveAction::Fields(Platform::FieldList<SetActiveAction>& f) {
  QM_FIELD(f, target);
  QM_FIELD(f, active);
}
// Without a target, nothing happens and nothing is logged.
void SetActiveAction::Execute() {
  if (Platform::GameObject* object = target.Get()) object->SetActive(active);
}

}  // namespace Quillmark
