/*
 * Turns the document of display names into a lookup for one language, fixed when the names are
 * read. Load fetches the text and hands it to Parse, which throws on a document it cannot use;
 * Load logs that and returns an empty set, so its callers only ever see missing names.
 */
#include "scenery/BackgroundNames.h"

#include <exception>

#include <pugixml.hpp>

#include "platform/Log.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

constexpr std::string_view kResource = "Backgrounds";

}  // namespace

BackgroundNames BackgroundNames::Parse(std::string_view xml, int32_t languageIndex, const std::string& file) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) throw Error(file + ": not an XML document (" + parsed.description() + ")");
  const pugi::xml_node content = document.select_node("/Container/content").node();
  if (!content) throw Error(file + ": has no /Container/content element");
  // XPath positions count from 1, so language 0 reads values/string[1] and language 2 reads
  // values/string[3]. Widening first keeps the largest index from overflowing.
  const std::string valuePath = "values/string[" + std::to_string(static_cast<int64_t>(languageIndex) + 1) + "]";
  BackgroundNames names;
  for (pugi::xml_node entry : content.children()) {
    if (entry.type() != pugi::node_element) continue;
    const pugi::xml_node key = entry.child("key");
    if (!key) continue;
    // A negative index gives a null node, whose text reads as empty.
    const pugi::xml_node value = languageIndex >= 0 ? entry.select_node(valuePath.c_str()).node() : pugi::xml_node();
    // When a key occurs twice, the later entry wins.
    names.m_names[key.text().get()] = value.text().get();
  }
  return names;
}

BackgroundNames BackgroundNames::Load(int32_t languageIndex) {
  try {
    const auto text = Platform::Resources::Load<Platform::TextAsset>(kResource);
    if (!text) return {};
    return Parse(text->text(), languageIndex, text->file.string());
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The background names are not used: ") + e.what());
    return {};
  }
}

std::string BackgroundNames::Find(const std::string& background) const {
  const auto it = m_names.find(background);
  return it == m_names.end() ? std::string() : it->second;
}

}  // namespace Quillmark
