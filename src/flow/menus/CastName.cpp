#include "flow/menus/CastName.h"

#include <cctype>

#include "engine/settings/EngineSettings.h"
#include "engine/texts/StoryCast.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/MenuItem.h"
#include "flow/texts/MultilangText.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void CastName::Fields(Platform::FieldList<CastName>& f) {
  QM_FIELD(f, player);
  QM_FIELD(f, what);
}

void CastName::Awake() {
  // Registered after the label's MessageText, so the cast's name is the last word.
  m_subscription = MultilangText::onLangChange().Add([this] { Update(); });
  Update();
}

void CastName::OnDestroy() { MultilangText::onLangChange().Remove(m_subscription); }

void CastName::Update() {
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  if (!loaderData || loaderData->file.empty()) return;
  StoryCast::LoadFor(loaderData->file);
  if (what == "character") {
    if (const auto name = StoryCast::CharacterName(player)) {
      if (MenuItem* item = GetComponent<MenuItem>()) item->SetValue(*name);
    }
    return;
  }
  if (auto name = StoryCast::PlayerName(player)) {
    name->front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name->front())));
    if (Platform::Text* label = GetComponent<Platform::Text>()) label->SetText(*name);
  }
}

}  // namespace Quillmark
