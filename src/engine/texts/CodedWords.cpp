/*
 * Builds the scene's dictionary of invented words from an XML resource, gives each word a
 * generated form, and carries the forms and the unlocked translations through saved games. Awake
 * picks the generator, then fills the word list from LoadEntries, which hands the resource text to
 * ParseCodedWords. Lookups, unlocking, saving and restoring then work on that one list, matching
 * words by key. The translations belong to the language selected when Awake ran, so a save holds
 * translation indices and not translated texts.
 */
#include "engine/texts/CodedWords.h"

#include <pugixml.hpp>
#include <stdexcept>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/FictionLanguage.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

constexpr std::string_view kGeneratorSetting = "Coded Words Generator Type";
constexpr std::string_view kDefaultGenerator = "AlienWordsGenerator";

// Keeps element nodes only, so comments or stray text between entries do not shift the language
// and translation indices that ParseCodedWords counts.
std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
  std::vector<pugi::xml_node> elements;
  for (pugi::xml_node child : parent.children())
    if (child.type() == pugi::node_element) elements.push_back(child);
  return elements;
}

// The default name stands when the setting is absent or cannot be read. A name that Create does
// not know costs an error line, and the default generator is asked for instead.
std::unique_ptr<ICodedWordsGenerator> MakeGenerator() {
  std::string name(kDefaultGenerator);
  try {
    if (auto setting = EngineSettings::instance().FindString(kGeneratorSetting)) name = *setting;
  } catch (const SettingsError& error) {
    Platform::Log::Error(error.what());
  }
  if (auto generator = ICodedWordsGenerator::Create(name)) return generator;
  Platform::Log::Error("The engine setting \"" + std::string(kGeneratorSetting) + "\" names no word generator: \"" +
                       name + "\"; using " + std::string(kDefaultGenerator));
  return ICodedWordsGenerator::Create(kDefaultGenerator);
}

std::vector<CodedWordEntry> LoadEntries(int language) {
  auto asset = Platform::Resources::Load<Platform::TextAsset>(CodedWords::s_resourcePath);
  if (!asset) throw std::runtime_error("File is missing : " + std::string(CodedWords::s_resourcePath));
  return ParseCodedWords(asset->text(), language, asset->file.string());
}

}  // namespace

std::vector<CodedWordEntry> ParseCodedWords(std::string_view xml, int language, std::string_view origin) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) throw std::runtime_error(std::string(origin) + ": " + parsed.description());
  pugi::xml_node words = document.child("CodedWordsContainer").child("words");
  if (!words) throw std::runtime_error(std::string(origin) + ": no element /CodedWordsContainer/words");

  std::vector<CodedWordEntry> entries;
  for (pugi::xml_node word : Elements(words)) {
    // pugixml reads a missing child as empty text, so a word without a key element gets an empty
    // key, and one without a values element gets no translations.
    CodedWordEntry entry{word.child("key").text().get(), {}};
    const std::vector<pugi::xml_node> languages = Elements(word.child("values"));
    // Every language has as many translations as the first one; a shorter list reads as empty texts.
    const size_t count = languages.empty() ? 0 : Elements(languages.front()).size();
    std::vector<pugi::xml_node> own;
    // A language outside the list leaves `own` empty while the count still comes from the first
    // language: with language 5, two languages present and 3 texts in the first, the word gets
    // three empty translations.
    if (language >= 0 && static_cast<size_t>(language) < languages.size())
      own = Elements(languages[static_cast<size_t>(language)]);
    for (size_t i = 0; i < count; ++i) entry.translations.push_back(i < own.size() ? own[i].text().get() : "");
    entries.push_back(std::move(entry));
  }
  return entries;
}

CodedWords& CodedWords::instance() {
  if (s_instance) return *s_instance;
  if (auto* existing = Platform::FindObjectOfType<CodedWords>()) return *existing;
  Platform::GameObject::Create("Coded Words").AddComponent<CodedWords>();
  // Relies on AddComponent having run Awake before it returns, since Awake is what sets
  // s_instance.
  return *s_instance;
}

void CodedWords::Awake() {
  // A second component destroys its whole game object and returns before loading anything, so the
  // forms already in use stay those of the first.
  if (s_instance && s_instance != this) {
    Object::Destroy(&gameObject());
    return;
  }
  s_instance = this;
  // The generator must exist before the loop below, because GenerateCoded dereferences it for each
  // word.
  m_generator = MakeGenerator();
  // When the resource is missing or malformed, LoadEntries throws before a word is added. The
  // component then stays the live instance with an empty list, and lookups give empty text.
  try {
    for (auto& entry : LoadEntries(FictionLanguage::index()))
      m_words.emplace_back(entry.key, GenerateCoded(entry.key), std::move(entry.translations));
  } catch (const std::runtime_error& error) {
    Platform::Log::Error(error.what(), gameObject().name);
  }
}

void CodedWords::OnDestroy() {
  // The test matters when a duplicate is removed: its destruction must not clear the pointer to
  // the first dictionary.
  if (s_instance == this) s_instance = nullptr;
}

std::string CodedWords::GetWordValue(std::string_view key) const {
  for (const auto& word : m_words)
    if (word.key() == key) return word.GetValue();
  return {};
}

void CodedWords::UpdateTraduction(std::string_view key, int index) {
  for (auto& word : m_words)
    if (word.key() == key) word.SetTraduction(index);
}

std::string CodedWords::GenerateCoded(const std::string& from) { return m_generator->Generate(from); }

void CodedWords::SaveData(Nrbf::Hashtable& data) {
  Nrbf::Dictionary forms(Nrbf::ElementType::String(), Nrbf::ElementType::String());
  Nrbf::Dictionary decoded(Nrbf::ElementType::String(), Nrbf::ElementType::Primitive(Nrbf::PrimitiveType::Int32));
  for (const CodedWord& word : m_words) {
    forms.Set(Nrbf::Value::String(word.key()), Nrbf::Value::String(word.coded()));
    // Index 1 saved in one language unlocks translation 1 of whatever language is loaded on
    // restore. Words not yet decoded get no entry in this table.
    if (word.tradIndex()) decoded.Set(Nrbf::Value::String(word.key()), Nrbf::Value(int32_t{*word.tradIndex()}));
  }
  data.Set(s_formsKey, forms.ToValue());
  data.Set(s_decodedKey, decoded.ToValue());
}

void CodedWords::LoadData(const Nrbf::Hashtable& data) {
  // Read in full first, so that an entry that cannot be read changes nothing.
  std::vector<std::pair<std::string, std::string>> forms;
  std::vector<std::pair<std::string, int32_t>> decoded;
  // An absent or null entry adds nothing. `add` runs inside the try, so an Nrbf::Error from
  // converting a single value is also reported under the name of its entry.
  auto read = [&data](std::string_view key, auto&& add) {
    const Nrbf::Value* entry = data.Find(key);
    if (!entry || entry->IsNull()) return;
    try {
      for (const auto& e : Nrbf::Dictionary::FromValue(*entry).entries()) add(e.key.AsString(), e.value);
    } catch (const Nrbf::Error& error) {
      throw std::runtime_error("The saved \"" + std::string(key) + "\" cannot be read: " + error.what());
    }
  };
  read(s_formsKey, [&forms](const std::string& key, const Nrbf::Value& v) { forms.emplace_back(key, v.AsString()); });
  read(s_decodedKey,
       [&decoded](const std::string& key, const Nrbf::Value& v) { decoded.emplace_back(key, v.As<int32_t>()); });
  // The words change only from here on. Forms and indices are matched by key, and a word without a
  // saved index keeps the translation state it already had.
  for (CodedWord& word : m_words) {
    for (const auto& [key, form] : forms)
      if (key == word.key()) word.SetCoded(form);
    for (const auto& [key, index] : decoded)
      if (key == word.key()) word.SetTraduction(index);
  }
}

// Needs neither a live component nor a generator. Unlike in Awake, a resource that cannot be read
// throws to the caller.
std::vector<CodedWord> CodedWords::Get() {
  std::vector<CodedWord> words;
  for (auto& entry : LoadEntries(0)) words.emplace_back(entry.key, "", std::move(entry.translations));
  return words;
}

}  // namespace Quillmark
