/*
 * Parses a story's cast document into name tables per language and answers name queries from them.
 * LoadFor finds the resource and hands its text to Set, which parses it and puts the result in the
 * one shared cast; the queries read that cast under the same mutex. CharacterNameOf parses into a
 * local value instead, so it needs no lock.
 */
#include "engine/texts/StoryCast.h"

#include <pugixml.hpp>

#include <map>
#include <mutex>
#include <vector>

#include "engine/settings/FictionLanguage.h"
#include "platform/Log.h"
#include "platform/resources/Resources.h"

namespace Quillmark {
namespace {

// A text per language index.
using ByLanguage = std::map<int32_t, std::string>;

struct Cast {
  // Both lists get one entry per Player element, so one player index fits both.
  std::vector<ByLanguage> playerNames;
  std::vector<ByLanguage> characterNames;
  // The transparent comparison lets Speaker search with a string_view without building a string.
  std::map<std::string, ByLanguage, std::less<>> speakers;
};

std::mutex g_mutex;
std::optional<Cast> g_cast;

ByLanguage Texts(pugi::xml_node parent, const char* element) {
  ByLanguage texts;
  // A text without a readable "lang" lands under -1, which the fallback to index 0 does not reach.
  // Of two texts with the same language the later one stays.
  for (pugi::xml_node text : parent.children(element)) texts[text.attribute("lang").as_int(-1)] = text.child_value();
  return texts;
}

std::optional<std::string> InLanguage(const ByLanguage& texts) {
  auto found = texts.find(FictionLanguage::index());
  if (found == texts.end()) found = texts.find(0);
  // An empty text ends the search without trying index 0: with {0: "the keeper", 1: ""} and
  // language 1 the answer is nothing.
  if (found == texts.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Of(const std::vector<ByLanguage>& list, int32_t player) {
  if (player < 0 || static_cast<size_t>(player) >= list.size()) return std::nullopt;
  return InLanguage(list[static_cast<size_t>(player)]);
}

std::optional<Cast> Parse(std::string_view xml, const std::string& what) {
  pugi::xml_document document;
  const pugi::xml_node root =
      document.load_buffer(xml.data(), xml.size()) ? document.child("StoryCast") : pugi::xml_node();
  if (!root) {
    Platform::Log::Error("The story's cast " + what + " is no StoryCast document; its people go unnamed");
    return std::nullopt;
  }
  Cast cast;
  for (pugi::xml_node player : root.child("players").children("Player")) {
    cast.playerNames.push_back(Texts(player, "name"));
    cast.characterNames.push_back(Texts(player, "character"));
  }
  for (pugi::xml_node speaker : root.child("speakers").children("Speaker"))
    cast.speakers[speaker.attribute("skin").value()] = Texts(speaker, "name");
  return cast;
}

}  // namespace

std::string StoryCast::ResourcePath(const std::string& file) {
  const size_t slash = file.rfind('/');
  // A file without a slash serves as both folder and name: "Night" gives "Files/Night/Night_cast".
  return "Files/" + file + "/" + (slash == std::string::npos ? file : file.substr(slash + 1)) + "_cast";
}

void StoryCast::LoadFor(const std::string& file) {
  const std::string path = ResourcePath(file);
  auto asset = Platform::Resources::Load<Platform::TextAsset>(path);
  if (!asset) {
    // Without this the names of the story loaded before would go on answering.
    Clear();
    return;
  }
  Set(asset->text(), path);
}

void StoryCast::Set(std::string_view xml, const std::string& what) {
  // Parsed before the lock is taken, so queries wait only for the move. A document that fails to
  // parse also replaces the previous cast, with nothing.
  std::optional<Cast> cast = Parse(xml, what);
  const std::lock_guard lock(g_mutex);
  g_cast = std::move(cast);
}

std::optional<std::string> StoryCast::CharacterNameOf(const std::string& file, int32_t player) {
  const std::string path = ResourcePath(file);
  auto asset = Platform::Resources::Load<Platform::TextAsset>(path);
  if (!asset) return std::nullopt;
  const std::optional<Cast> cast = Parse(asset->text(), path);
  return cast ? Of(cast->characterNames, player) : std::nullopt;
}

void StoryCast::Clear() {
  const std::lock_guard lock(g_mutex);
  g_cast.reset();
}

std::optional<std::string> StoryCast::Speaker(std::string_view skin) {
  const std::lock_guard lock(g_mutex);
  if (!g_cast) return std::nullopt;
  auto found = g_cast->speakers.find(skin);
  if (found == g_cast->speakers.end()) return std::nullopt;
  return InLanguage(found->second);
}

std::optional<std::string> StoryCast::PlayerName(int32_t player) {
  const std::lock_guard lock(g_mutex);
  return g_cast ? Of(g_cast->playerNames, player) : std::nullopt;
}

std::optional<std::string> StoryCast::CharacterName(int32_t player) {
  const std::lock_guard lock(g_mutex);
  return g_cast ? Of(g_cast->characterNames, player) : std::nullopt;
}

}  // namespace Quillmark
