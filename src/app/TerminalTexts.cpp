/*
 * Finds the terminal's wording in the interface texts. Lookup is the one way to them here: Say
 * falls back to the key when it finds nothing, while Find passes the absence on to its caller.
 * Names of speakers and players ask SpeakerName or StoryCast first and take that route only when
 * those have no answer.
 */
#include "app/TerminalTexts.h"

#include <cctype>

#include "engine/texts/SpeakerNames.h"
#include "engine/texts/StoryCast.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"

namespace Quillmark::App::TerminalTexts {

namespace {

std::optional<std::string> Lookup(std::string_view key) {
  MultilangText::FollowLanguage();
  auto text = HardCodedMessages::FindMessage(key);
  // An empty text counts as missing, so Say shows the key instead of a blank.
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first UTF-8 character of a word.
std::string FirstLetter(const std::string& word) {
  if (word.empty()) return {};
  // Continuation bytes belong to the letter before them, so a multi-byte first letter is returned
  // whole and can match a typed answer.
  size_t length = 1;
  while (length < word.size() && (static_cast<unsigned char>(word[length]) & 0xC0) == 0x80) ++length;
  return word.substr(0, length);
}

}  // namespace

std::string Say(std::string_view key, const std::vector<std::string>& values) {
  std::string text = Lookup(key).value_or(std::string(key));
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string place = "{" + std::to_string(i) + "}";
    // The search goes on behind the inserted value, so a value that itself contains "{0}" cannot
    // keep the loop running forever.
    for (size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + values[i].size()))
      text.replace(at, place.size(), values[i]);
  }
  return text;
}

std::optional<std::string> Find(std::string_view kind, std::string_view name) {
  return Lookup(std::string(kind) + " " + std::string(name));
}

std::optional<std::string> Speaker(std::string_view skin) {
  if (auto named = SpeakerName(skin)) return named;
  return InterfaceSpeaker(skin);
}

std::optional<std::string> InterfaceSpeaker(std::string_view skin) { return Find("Speaker", skin); }

std::optional<std::string> PlayerName(int32_t player, std::optional<std::string> skin) {
  if (auto named = StoryCast::PlayerName(player)) return named;
  return skin ? Speaker(*skin) : std::nullopt;
}

std::string AsLabel(std::string name) {
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

std::string ChoosePrompt(size_t count) {
  return count == 1 ? Say(TerminalKey::ChooseOnly) : Say(TerminalKey::Choose, {std::to_string(count)});
}

std::string NotOfferedPrompt(size_t count) {
  return count == 1 ? Say(TerminalKey::NotOfferedOnly) : Say(TerminalKey::NotOffered, {std::to_string(count)});
}

std::optional<bool> YesOrNo(const std::string& answer) {
  const std::string typed = Lower(answer);
  // Yes is tried first and so wins when an answer fits both. The English answers count in every
  // language: with "Ja" as the word for yes, "y", "YES", "j" and "ja" all mean yes.
  for (const bool yes : {true, false}) {
    const std::string word = Lower(Say(yes ? TerminalKey::Yes : TerminalKey::No));
    if (typed == (yes ? "y" : "n") || typed == (yes ? "yes" : "no") || typed == word || typed == FirstLetter(word))
      return yes;
  }
  // Whatever else was typed, an empty line included, is neither.
  return std::nullopt;
}

}  // namespace Quillmark::App::TerminalTexts
