/*
 * Loads the authors' coded-words dictionary from YAML and turns it into the game's XML resource or
 * into a table of translation counts for lint. Reading collects as many faults as it can in one
 * pass, so a returned source may still have errors and the caller has to look at the diagnostics
 * too. The first language listed is the reference: its number of translations decides how many a
 * word has in every other language.
 */
#include "tools/story/CodedWordsSource.h"

#include <yaml-cpp/yaml.h>
#include <pugixml.hpp>

#include <set>
#include <sstream>

#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {

std::optional<CodedWordsSource> CodedWordsSource::Read(const std::string& path, Diagnostics& diagnostics) {
  // yaml-cpp counts lines and columns from 0, while the diagnostics show them from 1.
  auto at = [&path](const YAML::Node& node) {
    return SourceLocation{path, node.Mark().line + 1, node.Mark().column + 1};
  };
  YAML::Node root;
  try {
    root = YAML::LoadFile(path);
  } catch (const YAML::BadFile&) {
    // BadFile derives from YAML::Exception, so it has to be caught first; there is no place in the
    // file to name, hence the zeros.
    diagnostics.Error({path, 0, 0}, "cannot read the file");
    return std::nullopt;
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
    return std::nullopt;
  }
  CodedWordsSource source;
  // The map test comes first, so the two lookups run only on a map.
  if (!root.IsMap() || !root["languages"].IsSequence() || !root["words"].IsSequence()) {
    diagnostics.Error(at(root), "a coded-words source is a map with 'languages' and 'words'");
    return std::nullopt;
  }
  for (const YAML::Node& language : root["languages"]) source.languages.push_back(language.Scalar());
  std::set<std::string> keys;
  for (const YAML::Node& node : root["words"]) {
    Word word;
    word.where = at(node);
    if (!node.IsMap() || !node["key"] || !node["key"].IsScalar()) {
      diagnostics.Error(at(node), "a coded word needs a 'key' and its translations per language");
      // Without a key the word cannot be named in later messages, so it is left out; the faults
      // found further down are reported and the word is kept.
      continue;
    }
    word.key = node["key"].Scalar();
    if (!IsValidSymbolName(word.key)) diagnostics.Error(at(node["key"]), "'" + word.key + "' is not a valid key");
    // The insertion fails for a key already seen, so the error points at the second use.
    if (!keys.insert(word.key).second)
      diagnostics.Error(at(node["key"]), "coded word '" + word.key + "' appears twice");
    for (const auto& entry : node) {
      const std::string name = entry.first.Scalar();
      if (name == "key") continue;
      if (std::find(source.languages.begin(), source.languages.end(), name) == source.languages.end()) {
        diagnostics.Error(at(entry.first), "'" + name + "' is not one of the dictionary's languages");
        continue;
      }
      // A single text is stored as a list of one, so the rest of the code deals with lists alone.
      auto& list = word.translations[name];
      if (entry.second.IsScalar()) {
        list.push_back(entry.second.Scalar());
      } else if (entry.second.IsSequence()) {
        for (const YAML::Node& t : entry.second) list.push_back(t.Scalar());
      } else {
        diagnostics.Error(at(entry.second), "translations are a text or a list of texts");
      }
    }
    // Indexing the map adds an empty list for a language the word lacks, so below it counts as
    // having 0 translations and is reported.
    const size_t count = source.languages.empty() ? 0 : word.translations[source.languages[0]].size();
    if (count == 0) diagnostics.Error(word.where, "coded word '" + word.key + "' has no translation");
    for (const std::string& language : source.languages) {
      // Having more is accepted. With 2 English translations first in order, 1 French one is an
      // error, while 3 French ones pass and ToXml drops the third.
      if (word.translations[language].size() < count) {
        diagnostics.Error(word.where, "coded word '" + word.key + "' has fewer " + language + " translations than " +
                                          source.languages[0] + " ones");
      }
    }
    source.words.push_back(std::move(word));
  }
  return source;
}

std::string CodedWordsSource::ToXml() const {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node container = document.append_child("CodedWordsContainer").append_child("words");
  for (const Word& word : words) {
    pugi::xml_node element = container.append_child("CodedWord");
    element.append_child("key").text() = word.key.c_str();
    pugi::xml_node values = element.append_child("values");
    // Relies on at least one language when there are words; Read reports an error for every word
    // of a dictionary without languages.
    const size_t count = word.translations.count(languages[0]) ? word.translations.at(languages[0]).size() : 0;
    for (const std::string& language : languages) {
      pugi::xml_node list = values.append_child(language.c_str());
      auto found = word.translations.find(language);
      // Stops at the shorter of the language's own list and the reference count. A language the
      // word lacks still gets its element, left empty.
      for (size_t t = 0; found != word.translations.end() && t < found->second.size() && t < count; ++t) {
        list.append_child("string").text() = found->second[t].c_str();
      }
    }
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// A word without translations in the first language maps to 0 and stays known as a key. For a key
// that appears twice, the last word's count stands.
std::map<std::string, int> CodedWordsSource::Keys() const {
  std::map<std::string, int> keys;
  for (const Word& word : words) {
    auto found = languages.empty() ? word.translations.end() : word.translations.find(languages[0]);
    keys[word.key] = found == word.translations.end() ? 0 : static_cast<int>(found->second.size());
  }
  return keys;
}

}  // namespace Quillmark::StoryTool
