/*
 * Compiles YAML sources of interface texts and background names into XML. Both compilers parse the
 * source, read its language list, collect the translations of each entry and build pugixml
 * documents. Faults in the content go to Diagnostics and the work continues, so one run can report
 * several; output is produced only if no error was found. Interface texts are written to disk,
 * while background names are returned as a string.
 */
#include "tools/story/TextResources.h"

#include <yaml-cpp/yaml.h>
#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace Quillmark::StoryTool {
namespace {

std::optional<YAML::Node> Load(const std::string& path, Diagnostics& diagnostics) {
  try {
    return YAML::LoadFile(path);
  } catch (const YAML::BadFile&) {
    // BadFile derives from YAML::Exception, so it has to be caught first. It has no position in
    // the file, hence the zeros.
    diagnostics.Error({path, 0, 0}, "cannot read the file");
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
  }
  return std::nullopt;
}

// yaml-cpp counts lines and columns from 0, messages count from 1.
SourceLocation At(const std::string& path, const YAML::Node& node) {
  return {path, node.Mark().line + 1, node.Mark().column + 1};
}

std::vector<std::string> Languages(const YAML::Node& root, const std::string& path, Diagnostics& diagnostics) {
  std::vector<std::string> languages;
  // A missing list gives an error and an empty result. The callers still go through their entries
  // to find further faults, and their error check then stops the output.
  if (!root["languages"] || !root["languages"].IsSequence()) {
    diagnostics.Error(At(path, root), "expected 'languages': the language names in index order");
    return languages;
  }
  for (const YAML::Node& language : root["languages"]) languages.push_back(language.Scalar());
  return languages;
}

std::string ToText(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

pugi::xml_document NewDocument() {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  return document;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // One check after writing also catches a failed open, since a stream that did not open stays in
  // the failed state. This throws instead of reporting to Diagnostics.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A text for every language, by language name.
std::map<std::string, std::string> Translations(const YAML::Node& entry, const std::vector<std::string>& languages,
                                                const std::string& what, const std::string& path,
                                                Diagnostics& diagnostics) {
  std::map<std::string, std::string> texts;
  for (const std::string& language : languages) {
    // A missing language is reported and left out of the map, so the result can hold fewer texts
    // than there are languages. An empty string in the source counts as present.
    if (!entry[language] || !entry[language].IsScalar()) {
      diagnostics.Error(At(path, entry), what + " has no " + language + " text");
      continue;
    }
    texts[language] = entry[language].Scalar();
  }
  return texts;
}

}  // namespace

bool InterfaceTexts::Compile(const std::string& path, const std::filesystem::path& root, Diagnostics& diagnostics) {
  std::optional<YAML::Node> source = Load(path, diagnostics);
  if (!source) return false;
  const std::vector<std::string> languages = Languages(*source, path, diagnostics);
  std::map<std::string, int> indexOf;
  std::vector<std::map<std::string, std::string>> texts;
  for (const YAML::Node& entry : (*source)["texts"]) {
    const std::string key = entry["key"] ? entry["key"].Scalar() : "";
    // The emplace both detects a repeated key and claims the next index. With keys a, b, a the
    // first two get 0 and 1 and the third is refused. Nothing is added to texts for a refused
    // entry, which keeps indexOf and texts in step.
    if (key.empty() || !indexOf.emplace(key, static_cast<int>(texts.size())).second) {
      diagnostics.Error(At(path, entry), key.empty() ? "a text needs a key" : "text key '" + key + "' appears twice");
      continue;
    }
    // Added even when translations are missing, because the key has already claimed this index.
    texts.push_back(Translations(entry, languages, "text '" + key + "'", path, diagnostics));
  }
  pugi::xml_document system = NewDocument();
  pugi::xml_node messages = system.append_child("Messages");
  for (const YAML::Node& entry : (*source)["messages"]) {
    if (!entry["type"] || !entry["text"]) {
      diagnostics.Error(At(path, entry), "a message needs 'type' (the message key) and 'text' (a text key)");
      continue;
    }
    // All texts are indexed by now, so a message may name any of them, wherever the two lists
    // stand in the source.
    auto index = indexOf.find(entry["text"].Scalar());
    if (index == indexOf.end()) {
      diagnostics.Error(At(path, entry["text"]), "no text has the key '" + entry["text"].Scalar() + "'");
      continue;
    }
    pugi::xml_node message = messages.append_child("Message");
    message.append_child("type").text() = entry["type"].Scalar().c_str();
    message.append_child("value").text() = index->second;
  }
  // Nothing is written before this point, so a faulty source leaves existing files alone. Past it
  // each text has every language, which the text.at(language) below relies on.
  if (diagnostics.HasErrors()) return false;
  for (const std::string& language : languages) {
    pugi::xml_document document = NewDocument();
    pugi::xml_node list = document.append_child("Text");
    // The position of an Entry is the index that messages refer to, so every language file must
    // list the texts in this same order.
    for (const auto& text : texts) list.append_child("Entry").append_child("value").text() = text.at(language).c_str();
    WriteFile(root / "Data" / "Text" / (language + ".xml"), ToText(document));
  }
  WriteFile(root / "Data" / "Text" / "system.xml", ToText(system));
  return true;
}

std::optional<std::string> BackgroundNames::Compile(const std::string& path, Diagnostics& diagnostics) {
  std::optional<YAML::Node> source = Load(path, diagnostics);
  if (!source) return std::nullopt;
  const std::vector<std::string> languages = Languages(*source, path, diagnostics);
  pugi::xml_document document = NewDocument();
  pugi::xml_node content = document.append_child("Container").append_child("content");
  for (const auto& entry : (*source)["backgrounds"]) {
    const std::string key = entry.first.Scalar();
    pugi::xml_node item = content.append_child("Background");
    item.append_child("key").text() = key.c_str();
    pugi::xml_node values = item.append_child("values");
    const auto names = Translations(entry.second, languages, "background '" + key + "'", path, diagnostics);
    for (const std::string& language : languages) {
      auto name = names.find(language);
      // A missing name still takes its place, because strings are matched to languages by position
      // alone. Its error keeps the document from being returned.
      values.append_child("string").text() = name == names.end() ? "" : name->second.c_str();
    }
  }
  if (diagnostics.HasErrors()) return std::nullopt;
  return ToText(document);
}

}  // namespace Quillmark::StoryTool
