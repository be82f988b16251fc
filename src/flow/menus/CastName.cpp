/*
 * Keeps a sibling label or menu item in step with the cast of the story named in "Loader Data".
 * Apply does the work and is reached on waking, on a language change, and from Update once the
 * record's file differs from m_story. It loads the cast before looking a name up, and without one
 * falls back to the menu's own text.
 */
#include "flow/menus/CastName.h"

#include <cctype>

#include "engine/settings/EngineSettings.h"
#include "engine/texts/StoryCast.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/MenuItem.h"
#include "flow/menus/MessageText.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void CastName::Fields(Platform::FieldList<CastName>& f) {
  QM_FIELD(f, player);
  QM_FIELD(f, what);
}

// The item's value is kept before the first Apply, which may overwrite it.
void CastName::Awake() {
  // Registered after the label's MessageText, so the cast's name is the last word.
  if (const MenuItem* item = GetComponent<MenuItem>()) m_sceneDefault = item->m_value;
  m_subscription = MultilangText::onLangChange().Add([this] { Apply(); });
  Apply();
}

void CastName::Update() {
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  if (loaderData && loaderData->file != m_story) Apply();
}

// The listener captures this, so it must not outlive the component.
void CastName::OnDestroy() { MultilangText::onLangChange().Remove(m_subscription); }

void CastName::Apply() {
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  if (!loaderData || loaderData->file.empty()) return;
  m_story = loaderData->file;
  StoryCast::LoadFor(m_story);
  if (what == "character") {
    if (MenuItem* item = GetComponent<MenuItem>())
      item->SetValue(StoryCast::CharacterName(player).value_or(m_sceneDefault));
    return;
  }
  Platform::Text* label = GetComponent<Platform::Text>();
  if (!label) return;
  if (auto name = StoryCast::PlayerName(player)) {
    name->front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name->front())));
    label->SetText(*name);
  } else if (const MessageText* message = GetComponent<MessageText>()) {
    // Set again because the label may still show a name from the story chosen before.
    label->SetText(HardCodedMessages::GetMessage(message->key));
  }
}

}  // namespace Quillmark
