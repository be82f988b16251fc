/*
 * Turns the people of a story into the game's cast XML and back, and places that XML beside the
 * story files. Each text carries the index of its language instead of the name, so writing and
 * reading need the same language list in the same order. WriteAll finds the cast that applies to
 * each source, asks PathFor where it goes and writes what ToXml returns. FromXml undoes the
 * conversion and returns nothing when the text does not hold a cast.
 */
#include "tools/story/CastFile.h"

#include <pugixml.hpp>

#include <fstream>
#include <stdexcept>

namespace Quillmark::StoryTool {
namespace {

// "Demo/Night" gives "Demo". A file without a slash gives an empty folder, so all files at the top
// count as one folder.
std::string Folder(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Goes character by character over the input, so the ampersand of an entity just written is not
// escaped a second time.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

void WriteTexts(std::string& out, const char* element, const LocalizedText& text,
                const std::vector<std::string>& languages, const std::string& indent) {
  for (size_t l = 0; l < languages.size(); ++l) {
    // A language without a text writes no element, and the others keep their index: with English
    // and French listed and just a French text, the one element has index 1.
    if (const std::string* value = text.For(languages[l])) {
      out += indent + "<" + element + " lang=\"" + std::to_string(l) + "\">" + Escape(*value) + "</" + element + ">\n";
    }
  }
}

}  // namespace

std::string CastFile::ToXml(const StoryCastSource& cast, const std::vector<std::string>& languages) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StoryCast>\n  <players>\n";
  for (const CastPlayer& player : cast.players) {
    out += "    <Player>\n";
    WriteTexts(out, "name", player.name, languages, "      ");
    WriteTexts(out, "character", player.character, languages, "      ");
    out += "    </Player>\n";
  }
  out += "  </players>\n  <speakers>\n";
  for (const CastSpeaker& speaker : cast.speakers) {
    out += "    <Speaker skin=\"" + Escape(speaker.skin) + "\">\n";
    WriteTexts(out, "name", speaker.name, languages, "      ");
    out += "    </Speaker>\n";
  }
  return out + "  </speakers>\n</StoryCast>\n";
}

namespace {

LocalizedText ReadTexts(pugi::xml_node parent, const char* element, const std::vector<std::string>& languages) {
  LocalizedText text;
  for (pugi::xml_node entry : parent.children(element)) {
    const int index = entry.attribute("lang").as_int(-1);
    // A missing index reads as -1 and is skipped, as is one past the end of the list. When an
    // index comes twice, the later text replaces the earlier.
    if (index >= 0 && static_cast<size_t>(index) < languages.size())
      text.byLanguage[languages[static_cast<size_t>(index)]] = entry.child_value();
  }
  return text;
}

}  // namespace

std::optional<StoryCastSource> CastFile::FromXml(const std::string& xml, const std::vector<std::string>& languages) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size())) return std::nullopt;
  const pugi::xml_node root = document.child("StoryCast");
  if (!root) return std::nullopt;
  StoryCastSource cast;
  // A missing list yields an empty range in pugixml, so a cast without players or speakers is
  // still a cast.
  for (pugi::xml_node player : root.child("players").children("Player"))
    cast.players.push_back({ReadTexts(player, "name", languages), ReadTexts(player, "character", languages), {}});
  for (pugi::xml_node speaker : root.child("speakers").children("Speaker"))
    cast.speakers.push_back({speaker.attribute("skin").value(), ReadTexts(speaker, "name", languages), {}});
  return cast;
}

std::filesystem::path CastFile::PathFor(const std::filesystem::path& root, const StorySource& source) {
  return root / "Files" / source.file / (source.FileName() + "_cast.xml");
}

void CastFile::WriteAll(const std::vector<StorySource>& sources, const std::filesystem::path& root) {
  for (const StorySource& source : sources) {
    // A source's own cast comes first. Otherwise the first source in list order from the same
    // folder supplies it, since the search stops replacing once one is found.
    const StorySource* declaring = source.cast ? &source : nullptr;
    for (const StorySource& other : sources) {
      if (!declaring && other.cast && Folder(other.file) == Folder(source.file)) declaring = &other;
    }
    const std::filesystem::path path = PathFor(root, source);
    if (!declaring) {
      // Removes a cast file left from an earlier run, when the story still declared people. The
      // error code keeps a failed removal from throwing.
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      continue;
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A borrowed cast is written with the languages of the receiving source, so its indices fit
    // that source's own story files.
    file << ToXml(*declaring->cast, source.languages);
    if (!file) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace Quillmark::StoryTool
