/*
 * Collects the resource names a game root offers, so that names used in a story can be checked
 * against them. Reading fills one sorted set per kind: from file names for assets, from a
 * recursive walk of the JSON templates for skins and map places, and from the keys of an XML file
 * for coded words. Separate lookups find a root above a starting folder and tell which kind, if
 * any, an effect's field names. Has and Names then answer from the sets without touching the disk.
 */
#include "tools/story/GameResources.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Quillmark::StoryTool {
namespace {

namespace fs = std::filesystem;
using Kind = GameResources::Kind;

// "rain_loop.wav" -> "rain_loop"; "Bubble.sprite.json" -> "Bubble".
std::string Stem(const fs::path& file) {
  const std::string name = file.filename().string();
  // Cutting at the first dot drops double extensions whole; without a dot, find gives npos and
  // substr keeps the full name.
  return name.substr(0, name.find('.'));
}

// Looks at the folder's own files only, not at subfolders. A missing folder adds nothing, and two
// files that differ only in extension share one entry.
void AddStems(const fs::path& folder, std::set<std::string>& names) {
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.is_regular_file(ignored)) names.insert(Stem(entry.path()));
  }
}

// An unreadable file and malformed JSON both give nullopt, so the caller skips such a file and
// goes on with the others.
std::optional<nlohmann::json> ReadJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// The components of a template that name what the map shows: districts, their zoomed places.
void AddMapPlaces(const nlohmann::json& node, std::set<std::string>& names) {
  static const std::set<std::string> s_mapTypes = {"District", "Place", "ZoomedDisctrict", "ZoomedDistrict"};
  if (node.is_object()) {
    auto type = node.find("type");
    auto id = node.find("id");
    // Both "type" and "id" must be strings: get<std::string>() throws on another JSON type, and
    // nothing here would catch it.
    if (type != node.end() && type->is_string() && s_mapTypes.count(type->get<std::string>()) && id != node.end() &&
        id->is_string()) {
      names.insert(id->get<std::string>());
    }
    // The walk goes on below a match too, so a place nested inside a district is found as well.
    for (const auto& [key, value] : node.items()) AddMapPlaces(value, names);
  } else if (node.is_array()) {
    for (const auto& item : node) AddMapPlaces(item, names);
  }
}

// The skins of every messages creator of a template: a skin named "Cop" serves the story's "Cop";
// "Cop1" and "Cop2" serve it for this player and the other.
void AddSkins(const nlohmann::json& node, std::set<std::string>& names) {
  if (node.is_object()) {
    for (const char* list : {"messageSkins", "pictureSkins"}) {
      auto skins = node.find(list);
      if (skins == node.end() || !skins->is_array()) continue;
      for (const auto& skin : *skins) {
        if (!skin.is_object() || !skin.contains("name") || !skin["name"].is_string()) continue;
        std::string name = skin["name"].get<std::string>();
        names.insert(name);
        // The size test keeps a skin named just "1" from adding an empty name. "Cop1" adds both
        // "Cop1" and "Cop", while "Cop3" adds only itself.
        if (name.size() > 1 && (name.back() == '1' || name.back() == '2'))
          names.insert(name.substr(0, name.size() - 1));
      }
    }
    for (const auto& [key, value] : node.items()) AddSkins(value, names);
  } else if (node.is_array()) {
    for (const auto& item : node) AddSkins(item, names);
  }
}

void AddCodedWords(const fs::path& path, std::set<std::string>& names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  // The keys are matched as plain text, without an XML parser: the tag must be written exactly
  // "<key>", and the name is whatever stands before the next "<".
  static const std::regex s_key("<key>([^<]*)</key>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), s_key); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
}

void AddTemplates(const fs::path& folder, std::set<std::string>& skins, std::set<std::string>& places) {
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) return;
  // Templates may lie at any depth. Each file is parsed once and fills both sets.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (!entry.is_regular_file(ignored) || entry.path().extension() != ".json") continue;
    if (auto json = ReadJson(entry.path())) {
      AddSkins(*json, skins);
      AddMapPlaces(*json, places);
    }
  }
}

// A game's root has its engine settings and its templates; a folder that only received story files
// (an old `compile` without --out made such a "resources") is none.
bool LooksLikeRoot(const fs::path& folder) {
  std::error_code ignored;
  return fs::exists(folder / "Settings.bytes", ignored) && fs::is_directory(folder / "templates", ignored);
}

}  // namespace

GameResources GameResources::Read(const fs::path& root) {
  GameResources resources;
  resources.m_root = root;
  // Indexing m_names creates the set even when the folder is missing, so such a kind ends up
  // present but empty.
  AddStems(root / "Backgrounds", resources.m_names[Kind::Background]);
  AddStems(root / "Characters", resources.m_names[Kind::Character]);
  AddStems(root / "Pictures", resources.m_names[Kind::Picture]);
  AddStems(root / "Musics", resources.m_names[Kind::Music]);
  AddStems(root / "Sounds", resources.m_names[Kind::Sound]);
  AddStems(root / "templates" / "Kinematics", resources.m_names[Kind::Cutscene]);
  // Two elements of m_names are passed by reference in one call; this works because inserting into
  // a std::map leaves references to its other elements valid.
  AddTemplates(root / "templates", resources.m_names[Kind::Skin], resources.m_names[Kind::MapPlace]);
  AddCodedWords(root / "CodedWords.xml", resources.m_names[Kind::CodedWord]);
  return resources;
}

std::optional<fs::path> GameResources::Find(const fs::path& start) {
  std::error_code ignored;
  // A relative start such as "stories" has few parents of its own, so it is made absolute before
  // the climb. If that fails the path is empty and the loop does not run.
  fs::path folder = fs::absolute(start, ignored);
  while (!folder.empty()) {
    // The nearest folder wins, and within one folder "resources" comes before "build/resources".
    for (const fs::path& candidate : {folder / "resources", folder / "build" / "resources"}) {
      if (fs::is_directory(candidate, ignored) && LooksLikeRoot(candidate)) return candidate;
    }
    // The parent of the filesystem's root is the root itself, so without this test the climb would
    // not end.
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return std::nullopt;
}

std::optional<Kind> GameResources::KindOf(const std::string& effect, const std::string& field) {
  static const std::map<std::pair<std::string, std::string>, Kind> s_fields = {
      {{"ChangeBackground", "background"}, Kind::Background},
      {{"ChangeCharacter", "character"}, Kind::Character},
      {{"AddPicture", "picture"}, Kind::Picture},
      {{"ChangeMusic", "music"}, Kind::Music},
      {{"PlaySound", "sound"}, Kind::Sound},
      {{"PlayKinematic", "kinematic"}, Kind::Cutscene},
      {{"MapEnableItem", "id"}, Kind::MapPlace},
      {{"MapDisableItem", "id"}, Kind::MapPlace},
      {{"MapEnableZoomedItem", "id"}, Kind::MapPlace},
      {{"MapDisableZoomedItem", "id"}, Kind::MapPlace},
      {{"MapSetZoomActive", "id"}, Kind::MapPlace},
      {{"MapSetPlayerPos", "id"}, Kind::MapPlace},
      {{"UpdateCodedWord", "key"}, Kind::CodedWord},
  };
  // Tested before the table, so a "skin" field is a skin in whatever effect it stands; the other
  // fields count only together with their effect.
  if (field == "skin") return Kind::Skin;
  auto found = s_fields.find({effect, field});
  if (found == s_fields.end()) return std::nullopt;
  return found->second;
}

const char* GameResources::Describe(Kind kind) {
  switch (kind) {
    case Kind::Background:
      return "background";
    case Kind::Character:
      return "character";
    case Kind::Picture:
      return "picture";
    case Kind::Music:
      return "music";
    case Kind::Sound:
      return "sound";
    case Kind::Cutscene:
      return "cutscene";
    case Kind::MapPlace:
      return "map place";
    case Kind::Skin:
      return "skin";
    case Kind::CodedWord:
      return "coded word";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, a compiler can
  // warn when a new kind lacks its case.
  return "name";
}

const char* GameResources::Where(Kind kind) {
  switch (kind) {
    case Kind::Background:
      return "Backgrounds/";
    case Kind::Character:
      return "Characters/";
    case Kind::Picture:
      return "Pictures/";
    case Kind::Music:
      return "Musics/";
    case Kind::Sound:
      return "Sounds/";
    case Kind::Cutscene:
      return "templates/Kinematics/";
    case Kind::MapPlace:
      return "the districts and places of templates/";
    case Kind::Skin:
      return "the messages creators of templates/";
    case Kind::CodedWord:
      return "CodedWords.xml";
  }
  return "";
}

bool GameResources::Has(Kind kind, const std::string& name) const {
  // Uses find because operator[] would insert and cannot be called on a const map; a kind that was
  // not read has no names.
  auto names = m_names.find(kind);
  return names != m_names.end() && names->second.count(name) > 0;
}

std::vector<std::string> GameResources::Names(Kind kind) const {
  auto names = m_names.find(kind);
  if (names == m_names.end()) return {};
  // The names come out sorted and without duplicates, since they are copied from a std::set.
  return {names->second.begin(), names->second.end()};
}

}  // namespace Quillmark::StoryTool
