/*
 * Turns the pieces of a placeholder into text for coded words, counters and player names. Each
 * constructor passes its kind's name to the base, which stores the hash that placeholders carry as
 * their number. The coded-word settings are read at construction, while words, counters and names
 * are looked up on each Resolve call.
 */
#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/story/IStory.h"
#include "engine/texts/CodedWords.h"
#include "engine/texts/FictionMatchResolver.h"
#include "engine/texts/PluralForms.h"
#include "engine/texts/SettingColor.h"
#include "engine/texts/StoryCast.h"
#include "platform/Hash.h"
#include "platform/Log.h"

namespace Quillmark {

FictionMatchResolver::FictionMatchResolver(std::string_view kindName) : m_type(Platform::StringToHash(kindName)) {}

CodedWordResolver::CodedWordResolver() : FictionMatchResolver("coded") {
  try {
    EngineSettings& settings = EngineSettings::instance();
    m_toUpper = settings.FindBool("Coded Words To Upper").value_or(false);
    m_customColor = settings.FindBool("Coded Words Custom Color").value_or(false);
    if (m_customColor) {
      const Nrbf::Value* color = settings.Find("Coded Words Color");
      const auto text = color ? ReadColorSetting(*color) : std::nullopt;
      if (!text) {
        Platform::Log::Error("The engine setting \"Coded Words Color\" is not a colour; coded words stay uncoloured");
        // Switched off again so that Resolve does not build a colour tag without a colour.
        m_customColor = false;
      } else {
        m_color = *text;
      }
    }
  } catch (const SettingsError& error) {
    Platform::Log::Error(error.what());
  }
}

std::string CodedWordResolver::Resolve(const std::vector<std::string>& parameters, const IStory*) const {
  if (parameters.size() < 2) return {};
  // instance() makes the dictionary when the scene has none, so resolving a text can create a game
  // object.
  std::string word = CodedWords::instance().GetWordValue(parameters[1]);
  // Invented words and translations are ASCII or accented UTF-8; only ASCII letters change case.
  if (m_toUpper)
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  // The tag is added after the upper-casing, which would otherwise capitalise the tag's own
  // letters too.
  if (m_customColor) word = "<color=#" + m_color + ">" + word + "</color>";
  return word;
}

CounterResolver::CounterResolver() : FictionMatchResolver("counter") {}

std::string CounterResolver::Resolve(const std::vector<std::string>& parameters, const IStory* story) const {
  if (parameters.size() < 2 || !story) return "-1";
  const int32_t value = story->GetCounterValue(Platform::StringToHash(parameters[1]));
  if (parameters.size() > 2) {
    // Pieces from index 2 on are the plural forms; when none serves the value, the plain number
    // below is used.
    if (auto form = PluralForm(value, std::vector<std::string>(parameters.begin() + 2, parameters.end()))) return *form;
  }
  return std::to_string(value);
}

NameResolver::NameResolver() : FictionMatchResolver("name") {}

std::string NameResolver::Resolve(const std::vector<std::string>& parameters, const IStory*) const {
  // A missing or unreadable number leaves the player at 0, which reads the setting "Name0" and
  // falls back to "Martin" at the end.
  int32_t player = 0;
  if (parameters.size() >= 2) {
    const std::string& text = parameters[1];
    std::from_chars(text.data(), text.data() + text.size(), player);
  }
  const Nrbf::Value name = PlayerSettings::instance().Get("Name" + std::to_string(player));
  if (name.IsString()) return name.AsString();
  // Placeholders and setting keys count players from 1, the cast from 0: player 2 tries "Name2",
  // then cast index 1, then "Martin".
  if (auto named = StoryCast::CharacterName(player - 1)) return *named;
  return player == 1 ? "Benedict" : "Martin";
}

}  // namespace Quillmark
