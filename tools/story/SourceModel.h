#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/story/Diagnostics.h"

namespace Quillmark::StoryTool {

// A tag, counter or coded-word name and the hash the engine stores for it. A name the tool could
// not recover (a story file decompiled without its lock file) is written "#<hash>".
struct Symbol {
  std::string name;
  int32_t hash = 0;
  SourceLocation where;

  static Symbol FromName(std::string name, SourceLocation where = {});
  static Symbol FromHash(int32_t hash);
  bool operator==(const Symbol& other) const { return hash == other.hash; }
};

// A value per language name, sorted by name as a std::map is, kept in one array: a text has a
// handful of languages and is read far more often than changed.
template <class Value>
class LanguageMap {
 public:
  using value_type = std::pair<std::string, Value>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  void clear() { m_items.clear(); }
  iterator erase(const_iterator at) { return m_items.erase(at); }

  iterator find(std::string_view language) {
    auto at = LowerBound(language);
    return at != m_items.end() && at->first == language ? at : m_items.end();
  }
  const_iterator find(std::string_view language) const { return const_cast<LanguageMap*>(this)->find(language); }
  size_t count(std::string_view language) const { return find(language) == end() ? 0 : 1; }
  // Throws std::out_of_range when the language has no value.
  const Value& at(std::string_view language) const {
    auto found = find(language);
    if (found == end()) throw std::out_of_range("no value for language '" + std::string(language) + "'");
    return found->second;
  }
  // The language's value, a new default one when it had none.
  Value& operator[](std::string_view language) {
    auto at = LowerBound(language);
    if (at == m_items.end() || at->first != language) at = m_items.emplace(at, std::string(language), Value());
    return at->second;
  }

  bool operator==(const LanguageMap& other) const = default;

 private:
  iterator LowerBound(std::string_view language) {
    return std::lower_bound(m_items.begin(), m_items.end(), language,
                            [](const value_type& item, std::string_view name) { return item.first < name; });
  }

  std::vector<value_type> m_items;
};

// A text per language name. A text given once for all languages is stored under the empty key.
struct LocalizedText {
  LanguageMap<std::string> byLanguage;
  SourceLocation where;
  // Where each language's string starts (the empty key: the one string for all languages), so
  // that a merge can change one string in place.
  LanguageMap<SourceLocation> valueWhere;

  bool empty() const { return byLanguage.empty(); }
  // The text for a language, falling back on the all-languages text; nullptr when there is none.
  const std::string* For(const std::string& language) const;
};

enum class ObjectType { Node, Line, Custom };
const char* ObjectTypeName(ObjectType type);

struct TagCondition {
  Symbol tag;
  bool inverse = false;
};

struct CounterCondition {
  Symbol counter;
  char16_t symbol = u'=';
  int32_t value = 0;
  SourceLocation where;
};

// How an effect field is written in a source and what the engine stores for it.
enum class FieldKind {
  String,  // plain text, such as a resource name
  Text,    // a text shown to players: one per language, placeholders allowed
  Int,
  Byte,  // 0..255
  Bool,
  Char,  // one UTF-16 character, written as a one-character string
  Float,
  Tags,          // list of tag names
  Counter,       // one counter name
  Counters,      // list of counter names
  CounterOrInt,  // a number, or a counter name when the effect's valueIsCounter is true
  Mask,          // list of player indices, or "all"
  MusicMode,     // Loop or Interlude
  Object,        // an object id of the same story file, stored as its index
};

struct FieldValue {
  FieldKind kind = FieldKind::Int;
  bool boolean = false;
  int64_t integer = 0;
  float real = 0;
  std::string text;
  LocalizedText localized;  // Text
  char16_t character = 0;
  Symbol symbol;                // Counter, CounterOrInt naming a counter
  std::vector<Symbol> symbols;  // Tags, Counters
  int32_t mask = -1;            // Mask
  SourceLocation where;
};

struct SourceEffect {
  std::string className;
  uint8_t delayed = 0;
  // By the field's catalogue name; only the fields written in the source (or stored non-default).
  std::map<std::string, FieldValue, std::less<>> fields;
  SourceLocation where;
};

struct SourceObject {
  std::string id;
  ObjectType type = ObjectType::Custom;
  bool input = false;
  int32_t players = -1;
  uint8_t priority = 0;
  bool once = false;
  std::vector<TagCondition> tags;
  std::vector<CounterCondition> counters;
  LocalizedText text;
  LocalizedText button;
  bool neutral = false;
  std::optional<int> recipient;  // 0-based; absent for none
  std::string skin;
  bool appears = true;
  uint8_t bot = 128;
  std::vector<std::string> children;
  std::vector<SourceLocation> childLocations;
  std::vector<SourceEffect> effects;
  SourceLocation where;
  // Index in the story file; assigned from the lock file when compiled, else the position.
  int index = -1;
};

// The people a story names itself: per player (by index) a display name and a default character
// name, per message skin the speaker it stands for; each a text per language.
struct CastPlayer {
  LocalizedText name;
  LocalizedText character;
  SourceLocation where;
};

struct CastSpeaker {
  std::string skin;
  LocalizedText name;
  SourceLocation where;
};

struct StoryCastSource {
  std::vector<CastPlayer> players;
  std::vector<CastSpeaker> speakers;
  SourceLocation where;
};

// One source file: one story file of the game.
struct StorySource {
  std::string sourcePath;
  std::string file;  // the story file's resource path, e.g. "Demo/Chapter1"
  SourceLocation fileWhere;
  int players = 1;
  std::vector<std::string> languages;
  SourceLocation languagesWhere;
  std::vector<SourceObject> objects;
  // A subtitle story of a cutscene: it simply stops at its dead ends, which are not endings.
  bool cutscene = false;
  std::optional<StoryCastSource> cast;
  SourceLocation where;

  // The story file's last path component, which names its resources.
  std::string FileName() const;
  const SourceObject* Find(const std::string& id) const;
};

}  // namespace Quillmark::StoryTool
