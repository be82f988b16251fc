/*
 * Keeps the texts of the current language in one parsed document that the labels share and read by
 * position. ChangeLanguage swaps the document and raises the shared event; each subscribed label
 * then sets its own text and passes it on through its own event. A label created later reads the
 * document in Awake.
 */
#include "flow/texts/MultilangText.h"

#include <pugixml.hpp>

#include "engine/settings/Language.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"

namespace Quillmark {

std::unique_ptr<pugi::xml_document> MultilangText::s_document;

Platform::EventList<>& MultilangText::onLangChange() {
  static Platform::EventList<> event;
  return event;
}

void MultilangText::ChangeLanguage(std::string_view language) {
  const std::string path = "Data/Text/" + std::string(language);
  auto asset = Platform::Resources::Load<Platform::TextAsset>(path);
  if (!asset) {
    Platform::Log::Error("Missing " + path + ".xml");
    return;
  }
  auto document = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result parsed = document->load_buffer(asset->data.data(), asset->data.size());
  if (!parsed || !document->child("Text")) {
    Platform::Log::Error(asset->file.string() + " is not an interface text file: " +
                         (parsed ? std::string("no root element \"Text\"") : std::string(parsed.description())));
    return;
  }
  // The document is replaced before the event is raised, because the listeners read it at once. A
  // failed load has returned by now and leaves texts and labels as they were.
  s_document = std::move(document);
  onLangChange().Invoke();
}

void MultilangText::FollowLanguage() {
  static bool s_following = false;
  if (s_following) return;
  s_following = true;
  Language::Changing().Add([](std::string_view language) { ChangeLanguage(language); });
  if (const Language* language = Language::TryInstance(); language && language->index() >= 0)
    ChangeLanguage(language->lang());
}

std::string MultilangText::GetTextAtIndex(int32_t index) {
  if (index < 0 || !s_document) return {};
  int32_t position = 0;
  for (pugi::xml_node entry : s_document->child("Text").children()) {
    // Only elements are counted, so another kind of node between two entries does not shift the
    // positions after it.
    if (entry.type() != pugi::node_element) continue;
    if (position++ == index) return entry.child("value").text().get();
  }
  return {};
}

void MultilangText::Unload() { s_document.reset(); }

void MultilangText::Fields(Platform::FieldList<MultilangText>& f) { QM_FIELD(f, index); }

void MultilangText::Awake() {
  m_subscription = onLangChange().Add([this] { UpdateText(); });
  UpdateText();
}

void MultilangText::OnDestroy() { onLangChange().Remove(m_subscription); }

void MultilangText::UpdateText() {
  const std::string text = GetTextAtIndex(index);
  // The label is set before the event, so that a listener such as EditableText can edit the new
  // content. Listeners get the text even without a label.
  if (auto* label = GetComponent<Platform::Text>()) label->SetText(text);
  onLangChanged.Invoke(text);
}

}  // namespace Quillmark
