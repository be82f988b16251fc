/*
 * Turns the YAML text of a story into a StorySource and reports the author's mistakes with their
 * line and column. ReadFile loads the bytes and passes them to ReadText, which parses them into a
 * node tree and gives the root to a Reader. Reader walks down from there: Read takes the top-level
 * keys, Cast and Object take the maps below, and Object shares its parts out among Text, Mask,
 * Tags, Counters and Effect. Faults inside the tree are reported and then skipped or given a
 * fallback value, so one run can show several; a parser fault or a root that is no map gives no
 * result.
 */
#include "tools/story/SourceReader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tools/story/EffectCatalogue.h"
#include "tools/story/Suggestions.h"
#include "tools/story/TextMarkup.h"
#include "tools/story/Utf.h"
#include "tools/story/YamlTree.h"

namespace Quillmark::StoryTool {
namespace {

// The source is read through the fast document tree, whose nodes answer as yaml-cpp's do.
namespace YAML = YamlTree;

// The keys of one map seen so far, to find a key written twice. Maps of a story are small: a few
// keys are compared in turn, more are kept in a set.
class SeenKeys {
 public:
  // False when the key was seen before.
  bool Insert(std::string_view key) {
    // The first 24 different keys stay here and are compared one by one. The next call finds m_few
    // full and copies those 24 into the set below; from then on m_set is not empty, so both tests
    // fail and the set alone answers.
    if (m_set.empty() && m_few.size() < kFew) {
      if (std::find(m_few.begin(), m_few.end(), key) != m_few.end()) return false;
      m_few.push_back(key);
      return true;
    }
    if (m_set.empty()) m_set.insert(m_few.begin(), m_few.end());
    return m_set.insert(key).second;
  }

 private:
  static constexpr size_t kFew = 24;
  // These are views, not copies: the text of a key must live as long as this object, which holds
  // for scalars owned by the tree being read.
  std::vector<std::string_view> m_few;
  std::set<std::string_view> m_set;
};

// A map's entries in order, the first of two equal keys found first.
class Entries {
 public:
  explicit Entries(const YAML::Node& map) {
    m_entries.reserve(map.size());
    for (const auto& entry : map) m_entries.emplace_back(entry.first.Scalar(), entry.second);
  }

  // The value of the first entry with this key; null when there is none.
  const YAML::Node* Find(std::string_view key) const {
    // The result points into m_entries, which does not change after the constructor. It is valid
    // as long as this object lives, so callers hold the Entries in a local while they use what
    // Find gave them.
    for (const auto& [name, value] : m_entries) {
      if (name == key) return &value;
    }
    return nullptr;
  }

 private:
  // A vector keeps the order of the source and lets two equal keys stand side by side, so a
  // repeated key does not replace the earlier value. The names are views into the tree's text.
  std::vector<std::pair<std::string_view, YAML::Node>> m_entries;
};

// Reads one parsed document. Its methods share m_languages and m_players, which Read sets before
// it goes down into the cast and the objects; a method that uses them must not be called earlier.
class Reader {
 public:
  Reader(std::string path, Diagnostics& diagnostics) : m_path(std::move(path)), m_diagnostics(diagnostics) {}

  // Gives nullopt only when the root is no map. Otherwise a StorySource comes back even if errors
  // were reported, so a caller must look at the diagnostics and not just at whether there is a
  // value.
  std::optional<StorySource> Read(const YAML::Node& root) {
    if (!root.IsMap()) {
      m_diagnostics.Error(At(root), "a story source is a map with file, players, languages and objects");
      return std::nullopt;
    }
    StorySource source;
    source.sourcePath = m_path;
    source.where = At(root);
    CheckKeys(root, {"file", "players", "languages", "cutscene", "cast", "objects"}, "story source");
    if (root["cutscene"]) source.cutscene = Boolean("cutscene", root["cutscene"]);
    if (!root["file"]) {
      m_diagnostics.Error(At(root), "missing 'file': the story file's path, such as Demo/Chapter1");
    } else {
      source.file = String(root["file"]);
      source.fileWhere = At(root["file"]);
      if (!IsValidFilePath(source.file)) {
        m_diagnostics.Error(At(root["file"]), "file '" + source.file +
                                                  "' must be a relative path of names made of letters, digits, "
                                                  "'_', '-' and '.', separated by '/'");
      }
    }
    // The upper bound of 32 fits the 32 bits of the mask that Mask builds. A missing key means one
    // player, and so does a bad value, since Integer falls back to its minimum of 1 here.
    source.players = root["players"] ? static_cast<int>(Integer("players", root["players"], 1, 32)) : 1;
    if (!root["languages"] || !root["languages"].IsSequence() || root["languages"].size() == 0) {
      // A missing key has no place of its own in the text, so the error is then put on the root
      // map.
      m_diagnostics.Error(At(root["languages"] ? root["languages"] : root),
                          "'languages' must list the language names in index order, such as [English, French]");
    } else {
      source.languagesWhere = At(root["languages"]);
      for (const YAML::Node& language : root["languages"]) {
        std::string name = String(language);
        if (std::find(source.languages.begin(), source.languages.end(), name) != source.languages.end()) {
          // The repeated name is still appended below, so the names after it keep the index they
          // have in the source list.
          m_diagnostics.Error(At(language), "language '" + name + "' is listed twice");
        }
        source.languages.push_back(name);
      }
    }
    // Must come before Cast and Object: Text looks names up through m_languages, and Mask compares
    // player indices with m_players. Before this line the pointer is null.
    m_languages = &source.languages;
    m_players = source.players;
    if (root["cast"]) source.cast = Cast(root["cast"]);
    const YAML::Node objects = root["objects"];
    // Without a list the error is reported and the story is returned with no objects.
    if (!objects || !objects.IsSequence()) {
      m_diagnostics.Error(At(objects ? objects : root), "'objects' must be a list of story objects");
    } else {
      source.objects.reserve(objects.size());
      for (const YAML::Node& node : objects) source.objects.push_back(Object(node));
    }
    return source;
  }

 private:
  SourceLocation At(const YAML::Node& node) const {
    YAML::Mark mark = node.Mark();
    if (mark.is_null()) return {m_path, 0, 0};
    return {m_path, mark.line + 1, mark.column + 1};
  }

  // Reports only and leaves the map as it is. Repeated and unknown keys can both be reported for
  // the same entry, as the two tests do not exclude each other.
  void CheckKeys(const YAML::Node& map, std::initializer_list<const char*> known, const std::string& what) {
    SeenKeys seen;
    for (const auto& entry : map) {
      const std::string& key = entry.first.Scalar();
      // YAML readers keep one of two equal keys silently; an author who wrote both meant both.
      if (!seen.Insert(key)) {
        m_diagnostics.Error(At(entry.first), "key '" + key + "' appears twice in this " + what);
      }
      if (std::none_of(known.begin(), known.end(), [&key](const char* k) { return key == k; })) {
        std::string hint = DidYouMean(key, std::vector<std::string>(known.begin(), known.end()));
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        // A close match is offered as a suggestion; without one the message lists the known keys
        // instead.
        m_diagnostics.Error(At(entry.first),
                            "unknown key '" + key + "' in " + what + (hint.empty() ? " (known: " + list + ")" : hint));
      }
    }
  }

  // The entries of a map, with the checks of CheckKeys.
  Entries Checked(const YAML::Node& map, std::initializer_list<const char*> known, const std::string& what) {
    // The entries still hold the keys just reported. Unknown ones have no effect because callers
    // ask by name, and of two equal keys Find gives the first.
    CheckKeys(map, known, what);
    return Entries(map);
  }

  // A null, a list or a map is reported and read as an empty text, so callers go on with a usable
  // string.
  std::string String(const YAML::Node& node) {
    if (!node.IsScalar()) {
      m_diagnostics.Error(At(node), "expected a text");
      return {};
    }
    return node.Scalar();
  }

  // `key` names the value in the message: "'priority' is a whole number from 0 to 255, not 'high'".
  int64_t Integer(const std::string& key, const YAML::Node& node, int64_t min, int64_t max) {
    if (node.IsScalar()) {
      const std::string& text = node.Scalar();
      try {
        size_t used = 0;
        long long value = std::stoll(text, &used, 10);
        // stoll stops quietly at the first character that is no digit, so the count of characters
        // used must cover the text: '12abc' uses 2 of 5 and is refused. No digits at all, or more
        // than 64 bits, throws and reaches the same error below.
        if (used == text.size() && value >= min && value <= max) return value;
      } catch (const std::exception&) {
      }
    }
    m_diagnostics.Error(At(node), "'" + key + "' is a whole number from " + std::to_string(min) + " to " +
                                      std::to_string(max) + (node.IsScalar() ? ", not '" + node.Scalar() + "'" : ""));
    // The fallback lies inside the range, so callers can cast or shift it without another check: 0
    // for the full 32-bit range, 1 for players from 1 to 32, 0 for a priority from 0 to 255.
    return min < 0 && max > 0 ? 0 : min;
  }

  // Takes exactly true, yes, false and no in lower case. Other spellings such as 'True' are
  // reported and read as false.
  bool Boolean(const std::string& key, const YAML::Node& node) {
    if (node.IsScalar()) {
      const std::string& text = node.Scalar();
      if (text == "true" || text == "yes") return true;
      if (text == "false" || text == "no") return false;
    }
    m_diagnostics.Error(At(node),
                        "'" + key + "' is true or false" + (node.IsScalar() ? ", not '" + node.Scalar() + "'" : ""));
    return false;
  }

  // Lets an author write 'tags: met' for 'tags: [met]'. A null gives an empty list without an
  // error, so a key with nothing after it means no items; a map is reported and gives an empty
  // list too.
  std::vector<YAML::Node> ListOrOne(const YAML::Node& node) {
    std::vector<YAML::Node> items;
    if (node.IsSequence()) {
      for (const YAML::Node& item : node) items.push_back(item);
    } else if (node.IsScalar()) {
      items.push_back(node);
    } else if (!node.IsNull()) {
      m_diagnostics.Error(At(node), "expected a name or a list of names");
    }
    return items;
  }

  // An invalid name is reported but still made into a Symbol, so the caller has something to store
  // and goes on to the next fault.
  Symbol SymbolName(const YAML::Node& node, const char* what) {
    std::string name = String(node);
    if (!IsValidSymbolName(name)) {
      m_diagnostics.Error(At(node),
                          std::string("'") + name + "' is not a valid " + what +
                              " name (letters, digits, '_', '.', '-', not starting with a digit unless all digits)");
    }
    return Symbol::FromName(name, At(node));
  }

  // Turns player indices into bits, bit n for player n: [0, 2] gives 1 | 4 = 5, and a lone 1 gives
  // 2. The word 'all' gives -1, which has all 32 bits set.
  int32_t Mask(const YAML::Node& node) {
    if (node.IsScalar() && node.Scalar() == "all") return -1;
    // A word other than 'all' is caught here, so the author gets one message about masks and not
    // the one Integer has for a bad number. It falls back to all players.
    if (node.IsScalar() && !node.Scalar().empty() && !std::isdigit(static_cast<unsigned char>(node.Scalar()[0]))) {
      m_diagnostics.Error(At(node), "'" + node.Scalar() +
                                        "' is no player mask: write a list of player indices such as [0, 1], or all" +
                                        DidYouMean(node.Scalar(), {"all"}));
      return -1;
    }
    uint32_t bits = 0;
    for (const YAML::Node& item : ListOrOne(node)) {
      // The range up to 31 keeps the shift below within the 32 bits. Whether the story has that
      // player is a separate test with its own message.
      int64_t player = Integer("player", item, 0, 31);
      if (player >= m_players) {
        m_diagnostics.Error(At(item), "player " + std::to_string(player) + " does not exist: the story has " +
                                          std::to_string(m_players) + " player(s), numbered from 0");
      }
      // Or-ing makes a repeated index harmless: [1, 1] gives 2, the same as [1].
      bits |= 1u << player;
    }
    return static_cast<int32_t>(bits);
  }

  void CheckText(const YAML::Node& node, const std::string& text) {
    // Only braces make markup: a text without one has no fault to find.
    if (text.find('{') == std::string::npos && text.find('}') == std::string::npos) return;
    // Check tells a markup fault by throwing invalid_argument. Caught here, it becomes an error at
    // this text, and the reading of the story goes on.
    try {
      TextMarkup::Check(text);
    } catch (const std::invalid_argument& fault) {
      m_diagnostics.Error(At(node), fault.what());
    }
  }

  // Accepts one text for the whole story or a map with a text per language. byLanguage and
  // valueWhere are filled under the same keys, so a later check can point at the very value it
  // complains about, as Name does.
  LocalizedText Text(const YAML::Node& node) {
    LocalizedText text;
    text.where = At(node);
    if (node.IsScalar()) {
      text.byLanguage[""] = node.Scalar();
      text.valueWhere[""] = At(node);
      CheckText(node, node.Scalar());
    } else if (node.IsMap()) {
      for (const auto& entry : node) {
        std::string language = entry.first.Scalar();
        if (std::find(m_languages->begin(), m_languages->end(), language) == m_languages->end()) {
          m_diagnostics.Error(At(entry.first), "'" + language + "' is not one of the story's languages" +
                                                   DidYouMean(language, *m_languages));
          // A language outside the story's list is left out of the result, so byLanguage holds no
          // name from the map form that m_languages lacks.
          continue;
        }
        text.byLanguage[language] = String(entry.second);
        text.valueWhere[language] = At(entry.second);
        CheckText(entry.second, text.byLanguage[language]);
      }
    } else {
      m_diagnostics.Error(At(node), "a text is a string, or a map from language name to string");
    }
    return text;
  }

  // A name of the cast: a plain text (placeholders are not resolved there).
  LocalizedText Name(const YAML::Node& node) {
    LocalizedText text = Text(node);
    // Runs after Text, so the general markup check has already been made. This adds the stricter
    // rule of the cast, which refuses even well-formed braces as well as '<'.
    for (const auto& [language, value] : text.byLanguage) {
      if (value.find('{') != std::string::npos || value.find('<') != std::string::npos) {
        m_diagnostics.Error(text.valueWhere[language], "a name of the cast is plain text: no placeholders");
      }
    }
    return text;
  }

  // Both parts are optional. A part of the wrong shape is reported and left empty, and the other
  // part is still read.
  StoryCastSource Cast(const YAML::Node& node) {
    StoryCastSource cast;
    cast.where = At(node);
    if (!node.IsMap()) {
      m_diagnostics.Error(At(node), "'cast' is a map with 'players' and 'speakers'");
      return cast;
    }
    const Entries parts = Checked(node, {"players", "speakers"}, "cast");
    if (const YAML::Node* players = parts.Find("players")) {
      if (!players->IsSequence()) {
        m_diagnostics.Error(At(*players), "the cast's 'players' is a list, one entry per player in order");
      } else {
        for (const YAML::Node& entry : *players) {
          CastPlayer player;
          player.where = At(entry);
          if (!entry.IsMap()) {
            m_diagnostics.Error(At(entry), "a player of the cast is a map such as {name: the keeper, character: Maud}");
            // The entry is dropped, not kept as an empty player, so the players after it move up
            // one place in the result.
            continue;
          }
          const Entries keys = Checked(entry, {"name", "character"}, "player of the cast");
          if (const YAML::Node* name = keys.Find("name")) player.name = Name(*name);
          if (const YAML::Node* character = keys.Find("character")) player.character = Name(*character);
          cast.players.push_back(std::move(player));
        }
      }
    }
    if (const YAML::Node* speakers = parts.Find("speakers")) {
      if (!speakers->IsMap()) {
        m_diagnostics.Error(At(*speakers), "the cast's 'speakers' maps each skin to whom it stands for");
      } else {
        for (const auto& entry : *speakers) {
          cast.speakers.push_back({entry.first.Scalar(), Name(entry.second), At(entry.first)});
        }
      }
    }
    return cast;
  }

  // Each item becomes a TagCondition; a leading '!' is cut off and kept as the inverse flag. So
  // '!met' gives the tag 'met' with inverse set, whether it was quoted or not.
  std::vector<TagCondition> Tags(const YAML::Node& node) {
    std::vector<TagCondition> tags;
    for (const YAML::Node& item : ListOrOne(node)) {
      std::string name = String(item);
      // Unquoted, "!met" is a YAML tag on an empty value: read it as the inverse tag it means.
      if (name.empty() && item.Tag().size() > 1 && item.Tag()[0] == '!') name = item.Tag();
      TagCondition tag;
      if (!name.empty() && name[0] == '!') {
        tag.inverse = true;
        name.erase(0, 1);
      }
      // Tested after the '!' is removed, since a valid symbol name cannot hold that character.
      if (!IsValidSymbolName(name)) {
        m_diagnostics.Error(At(item), "'" + name + "' is not a valid tag name");
      }
      tag.tag = Symbol::FromName(name, At(item));
      tags.push_back(std::move(tag));
    }
    return tags;
  }

  // Each item is one condition. 'trust >= 3' splits into the counter 'trust', the comparison and
  // the threshold 3, and blanks around the parts are optional.
  std::vector<CounterCondition> Counters(const YAML::Node& node) {
    // The two signs from outside ASCII are matched as their three UTF-8 bytes, because the regex
    // works on chars. It is static so that the pattern is built once and not for each list.
    static const std::regex s_condition(
        R"(^\s*(#-?[0-9]+|[A-Za-z_][A-Za-z0-9_.\-]*)\s*(<=|>=|==|\xE2\x89\xA4|\xE2\x89\xA5|<|>|=)\s*(-?[0-9]+)\s*$)");
    std::vector<CounterCondition> conditions;
    for (const YAML::Node& item : ListOrOne(node)) {
      std::string text = String(item);
      std::smatch match;
      CounterCondition condition;
      condition.where = At(item);
      if (!std::regex_match(text, match, s_condition)) {
        m_diagnostics.Error(At(item), "bad counter condition '" + text +
                                          "': write a counter name, one of < = > <= >= (or \xE2\x89\xA4 \xE2\x89\xA5) "
                                          "and a whole number, such as 'trust >= 3'");
        // A condition that does not match has no parts to store, so it is left out of the result.
        continue;
      }
      // Several spellings end as one UTF-16 character: '=' and '==' both give '=', and '<=' gives
      // the same sign as the one-character form. The last branch needs no test, as the regex lets
      // only the two forms of 'at least' get that far.
      std::string symbol = match[2].str();
      if (symbol == "<")
        condition.symbol = u'<';
      else if (symbol == ">")
        condition.symbol = u'>';
      else if (symbol == "=" || symbol == "==")
        condition.symbol = u'=';
      else if (symbol == "<=" || symbol == "\xE2\x89\xA4")
        condition.symbol = u'\u2264';
      else
        condition.symbol = u'\u2265';
      // stoll throws for a number beyond 64 bits, and the explicit test throws for one beyond 32,
      // such as 3000000000, so both end in the same message. The condition is still added, without
      // the value that was written.
      try {
        long long value = std::stoll(match[3].str());
        if (value < INT32_MIN || value > INT32_MAX) throw std::out_of_range("value");
        condition.value = static_cast<int32_t>(value);
      } catch (const std::exception&) {
        m_diagnostics.Error(At(item), "the threshold of '" + text + "' does not fit in 32 bits");
      }
      condition.counter = Symbol::FromName(match[1].str(), At(item));
      conditions.push_back(std::move(condition));
    }
    return conditions;
  }

  // The kind from the catalogue decides which member of FieldValue is filled; code that reads the
  // result has to go by 'kind' in the same way. A new kind needs its own case here, or only kind
  // and place are set.
  FieldValue Field(const YAML::Node& node, const EffectFieldInfo& info) {
    FieldValue value;
    value.kind = info.kind;
    value.where = At(node);
    switch (info.kind) {
      case FieldKind::String:
      case FieldKind::Object:
        value.text = String(node);
        break;
      case FieldKind::Text:
        value.localized = Text(node);
        break;
      case FieldKind::Int:
        value.integer = Integer(std::string(info.name), node, INT32_MIN, INT32_MAX);
        break;
      case FieldKind::Byte:
        value.integer = Integer(std::string(info.name), node, 0, 255);
        break;
      case FieldKind::Bool:
        value.boolean = Boolean(std::string(info.name), node);
        break;
      case FieldKind::Char: {
        // Counted in UTF-16 units, because the result holds a single unit. An accented letter such
        // as U+00E9 is one unit and passes; a character above U+FFFF, such as an emoji, takes two
        // and is refused.
        std::u16string units = Utf8ToUtf16(String(node));
        if (units.size() != 1) {
          m_diagnostics.Error(At(node), std::string("'") + std::string(info.name) + "' takes exactly one character" +
                                            (info.choices.empty() ? "" : ": " + ListOfChoices(info.Choices(true))));
          break;
        }
        value.character = units[0];
        // Story files may hold any character; the engine acts only on these.
        const std::vector<std::string> choices = info.Choices();
        // A character outside the choices gives a warning, not an error, and the value set above
        // is kept. An empty list of choices means there is nothing to compare with.
        if (!choices.empty() && std::find(choices.begin(), choices.end(), node.Scalar()) == choices.end()) {
          m_diagnostics.Warning(At(node), std::string("'") + std::string(info.name) + "' is " +
                                              ListOfChoices(info.Choices(true)) + "; the engine does nothing with '" +
                                              node.Scalar() + "'");
        }
        break;
      }
      case FieldKind::Float: {
        std::string text = String(node);
        try {
          size_t used = 0;
          value.real = std::stof(text, &used);
          // stof also stops at the first character it cannot use: '1.5x' uses 3 of 4. Throwing
          // here leads to the same message as a text that is no number at all.
          if (used != text.size()) throw std::invalid_argument(text);
        } catch (const std::exception&) {
          m_diagnostics.Error(At(node), "expected a number, not '" + text + "'");
        }
        break;
      }
      case FieldKind::Tags:
        // Shares the parser for conditions, which accepts '!', and then refuses the inverse ones.
        // The tag is stored all the same, without its inverse flag.
        for (const TagCondition& tag : Tags(node)) {
          if (tag.inverse) m_diagnostics.Error(tag.tag.where, "an effect's tags cannot be inverse ('!')");
          value.symbols.push_back(tag.tag);
        }
        break;
      case FieldKind::Counter:
        value.symbol = SymbolName(node, "counter");
        break;
      case FieldKind::Counters:
        for (const YAML::Node& item : ListOrOne(node)) value.symbols.push_back(SymbolName(item, "counter"));
        break;
      case FieldKind::CounterOrInt: {
        std::string text = String(node);
        // The first character decides: a digit or a sign means a number, anything else a counter.
        // A counter whose name is digits alone therefore cannot be written here, as '12' is read
        // as the number 12.
        if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+')) {
          value.integer = Integer(std::string(info.name), node, INT32_MIN, INT32_MAX);
        } else {
          value.symbol = SymbolName(node, "counter");
          // A marker for CheckCounterValue, which tells a named counter from a number by this
          // text.
          value.text = "counter";
        }
        break;
      }
      case FieldKind::Mask:
        value.mask = Mask(node);
        break;
      case FieldKind::MusicMode: {
        std::string text = String(node);
        if (text == "Loop")
          value.integer = 0;
        else if (text == "Interlude")
          value.integer = 1;
        else
          m_diagnostics.Error(At(node), "music mode is Loop or Interlude, not '" + text + "'");
        break;
      }
    }
    return value;
  }

  // Reads the class name first, since the catalogue entry found by it says which other keys are
  // allowed and of what kind. If the name is missing or unknown, the effect comes back without
  // fields.
  SourceEffect Effect(const YAML::Node& node) {
    SourceEffect effect;
    effect.where = At(node);
    if (!node.IsMap() || !node["effect"]) {
      m_diagnostics.Error(At(node), "an effect is a map such as {effect: ActivateTags, hashedTags: [met]}");
      return effect;
    }
    effect.className = String(node["effect"]);
    const EffectInfo* info = EffectCatalogue::Find(effect.className);
    if (!info) {
      std::vector<std::string> names;
      for (const EffectInfo& known : EffectCatalogue::All()) names.emplace_back(known.className);
      m_diagnostics.Error(At(node["effect"]),
                          "unknown effect '" + effect.className + "'" + DidYouMean(effect.className, names));
      return effect;
    }
    // CheckKeys is not used here because the allowed keys are not a fixed list: they depend on the
    // effect.
    SeenKeys seen;
    for (const auto& entry : node) {
      const std::string& key = entry.first.Scalar();
      if (!seen.Insert(key)) m_diagnostics.Error(At(entry.first), "key '" + key + "' appears twice in this effect");
      if (key == "effect") continue;
      // Accepted on every effect, so it is handled before the catalogue is asked and is added by
      // hand to the names in the message below.
      if (key == "delayed") {
        effect.delayed = static_cast<uint8_t>(Integer("delayed", entry.second, 0, 255));
        continue;
      }
      const EffectFieldInfo* field = info->Field(key);
      if (!field) {
        std::string list = "delayed";
        std::vector<std::string> names = {"delayed"};
        for (const EffectFieldInfo& f : info->fields) {
          list += ", " + std::string(f.name);
          names.emplace_back(f.name);
        }
        std::string hint = DidYouMean(key, names);
        m_diagnostics.Error(At(entry.first), "effect " + effect.className + " has no field '" + key + "'" +
                                                 (hint.empty() ? " (fields: " + list + ")" : hint));
        continue;
      }
      // Stored by key, so if a key was written twice, already reported above, the later value
      // replaces the earlier one.
      effect.fields[key] = Field(entry.second, *field);
    }
    // Has to wait until the loop is done: effectValue and valueIsCounter may stand in either order
    // in the source.
    CheckCounterValue(effect);
    return effect;
  }

  // Makes two fields agree. 'effectValue: trust' needs 'valueIsCounter: true', and 'effectValue:
  // 5' must not have it. Without an effectValue there is nothing to compare.
  void CheckCounterValue(const SourceEffect& effect) {
    auto value = effect.fields.find("effectValue");
    if (value == effect.fields.end()) return;
    auto flag = effect.fields.find("valueIsCounter");
    // A missing flag counts as false.
    bool isCounter = flag != effect.fields.end() && flag->second.boolean;
    bool named = value->second.text == "counter";
    if (named && !isCounter) {
      m_diagnostics.Error(value->second.where, "effectValue names a counter: add 'valueIsCounter: true'");
    } else if (!named && isCounter) {
      m_diagnostics.Error(value->second.where, "with valueIsCounter, effectValue must name a counter");
    }
  }

  // Reads one story object. The type is settled before the keys that depend on it, so the order of
  // the keys in the source does not matter. A missing id or a bad value is reported and the object
  // is still returned.
  SourceObject Object(const YAML::Node& node) {
    SourceObject object;
    object.where = At(node);
    if (!node.IsMap()) {
      m_diagnostics.Error(At(node), "a story object is a map with at least an 'id'");
      return object;
    }
    // One pass over the keys: looking a key up in a YAML map scans the whole map every time.
    const Entries fields = Checked(node,
                                   {"id", "type", "input", "players", "priority", "once", "tags", "counters", "text",
                                    "button", "neutral", "recipient", "skin", "appears", "bot", "children", "effects"},
                                   "story object");
    // Gives null for an absent key, so the 'if' statements below leave the object's default in
    // place.
    auto get = [&fields](const char* key) { return fields.Find(key); };
    if (const YAML::Node* id = get("id")) {
      object.id = String(*id);
      if (!IsValidId(object.id)) {
        m_diagnostics.Error(
            At(*id),
            "id '" + object.id + "' must be letters, digits, '_', '.', '-', starting with a letter, digit or '_'");
      }
    } else {
      m_diagnostics.Error(At(node), "story object without an 'id'");
    }
    if (const YAML::Node* v = get("type")) {
      std::string type = String(*v);
      if (type == "node")
        object.type = ObjectType::Node;
      else if (type == "line")
        object.type = ObjectType::Line;
      else if (type == "custom")
        object.type = ObjectType::Custom;
      else
        m_diagnostics.Error(At(*v), "type is node, line or custom, not '" + type + "'");
    }
    if (const YAML::Node* v = get("input")) object.input = Boolean("input", *v);
    if (const YAML::Node* v = get("players")) object.players = Mask(*v);
    if (const YAML::Node* v = get("priority")) object.priority = static_cast<uint8_t>(Integer("priority", *v, 0, 255));
    if (const YAML::Node* v = get("once")) object.once = Boolean("once", *v);
    if (const YAML::Node* v = get("tags")) object.tags = Tags(*v);
    if (const YAML::Node* v = get("counters")) object.counters = Counters(*v);
    // Keys of lines only, or of custom lines only: refused on the other types.
    auto only = [&](const char* key, bool allowed, const char* needs) -> const YAML::Node* {
      // A key on the wrong type is reported and then treated as absent, so its value is neither
      // read nor stored.
      const YAML::Node* v = get(key);
      if (v && !allowed) {
        m_diagnostics.Error(At(*v), std::string("'") + key + "' " + needs);
        return nullptr;
      }
      return v;
    };
    // Custom objects count as lines here: they take the keys of lines as well as their own. An
    // unknown type was reported above and leaves the default, which then decides what is allowed.
    const bool line = object.type != ObjectType::Node;
    const bool custom = object.type == ObjectType::Custom;
    const char* needsLine = "needs a line or custom object, not a node";
    const char* needsCustom = "needs a custom object (the default type)";
    if (const YAML::Node* v = only("text", line, needsLine)) object.text = Text(*v);
    if (const YAML::Node* v = only("button", line, needsLine)) object.button = Text(*v);
    if (const YAML::Node* v = only("neutral", line, needsLine)) object.neutral = Boolean("neutral", *v);
    if (const YAML::Node* v = only("recipient", custom, needsCustom))
      object.recipient = static_cast<int>(Integer("recipient", *v, 0, 126));
    if (const YAML::Node* v = only("skin", custom, needsCustom)) object.skin = String(*v);
    if (const YAML::Node* v = only("appears", custom, needsCustom)) object.appears = Boolean("appears", *v);
    if (const YAML::Node* v = only("bot", custom, needsCustom))
      object.bot = static_cast<uint8_t>(Integer("bot", *v, 0, 255));
    if (const YAML::Node* v = get("children")) {
      for (const YAML::Node& child : ListOrOne(*v)) {
        // The two lists grow together, so childLocations[i] is the place where children[i] was
        // written.
        object.children.push_back(String(child));
        object.childLocations.push_back(At(child));
      }
    }
    if (const YAML::Node* v = get("effects")) {
      if (!v->IsSequence()) {
        m_diagnostics.Error(At(*v), "'effects' must be a list");
      } else {
        // Effects with faults are added too, so the list has one entry per item in the source, in
        // the same order.
        for (const YAML::Node& effect : *v) object.effects.push_back(Effect(effect));
      }
    }
    return object;
  }

  static bool IsValidFilePath(const std::string& path) {
    static const std::regex s_path(R"(^[A-Za-z0-9_][A-Za-z0-9_.\-]*(/[A-Za-z0-9_][A-Za-z0-9_.\-]*)*$)");
    // Each part must start with a letter, digit or '_', so '/Demo', 'Demo/' and '../Demo' fail the
    // pattern. The second test also refuses two dots inside a name, such as 'Demo/a..b', which the
    // pattern would let through.
    return std::regex_match(path, s_path) && path.find("..") == std::string::npos;
  }

  std::string m_path;
  Diagnostics& m_diagnostics;
  // Points into the StorySource that Read is filling, so it is usable only while that call runs.
  const std::vector<std::string>* m_languages = nullptr;
  int m_players = 1;
};

// The index counts from 0, as YAML marks do. An index past the end does not fail; it leaves the
// last line or an empty one.
std::string LineAt(const std::string& text, int index) {
  std::istringstream lines(text);
  std::string line;
  // The line is read before the index is compared, so index 0 stops after one read and index 2
  // after three.
  for (int i = 0; std::getline(lines, line) && i < index; ++i) {
  }
  return line;
}

// yaml-cpp's parser messages, said as what the author has to fix at the line they name.
std::string PlainYamlMessage(const std::string& message, const std::string& line) {
  // True when a tab comes before the first character that is no blank: 2 < 3 for two spaces, a tab
  // and a key. Without a tab the left side is npos, the largest value, so the test fails. It goes
  // first because it looks at the line itself, whatever the parser called the fault.
  if (line.find('\t') < line.find_first_not_of(" \t")) return "a tab in the indentation: indent with spaces";
  static const std::vector<std::pair<std::string, std::string>> s_plain = {
      {"end of map flow not found", "a '{' is never closed by its '}'"},
      {"end of sequence flow not found", "a '[' is never closed by its ']'"},
      {"end of map not found", "bad indentation: this line is not indented like the keys of its map"},
      {"end of sequence not found", "bad indentation: this line is not indented like the items of its list"},
      {"illegal map value",
       "a ':' where no value can start: a line indented too far, or a text holding ': ' that needs quotes"},
      {"illegal map key", "a key where none can start: check the indentation and the quotes of this line"},
      {"illegal block entry",
       "a list item '- ' where none can start: is a '{' or '[' above left open, or this line indented wrongly?"},
      {"illegal flow end", "a '}' or ']' that closes nothing"},
      {"illegal EOF in scalar", "a quoted text is never closed: the file ends inside it"},
      {"illegal character in scalar", "a character that cannot stand there: put the text in quotes"},
      {"illegal tab when looking for indentation", "a tab in the indentation: indent with spaces"},
      {"unknown escape character: ", "an unknown escape after '\\' in a double-quoted text (write '\\\\' for one)"},
      {"unknown token", "something that is no YAML: check the quotes and brackets of this line"},
  };
  // Compared as a prefix, since some messages go on after the fixed part, as the one for escapes
  // does with the character. A message that is not in the table is passed on unchanged.
  for (const auto& [raw, plain] : s_plain) {
    if (message.rfind(raw, 0) == 0) return plain;
  }
  return message;
}

struct OpenBracket {
  char bracket;
  int line;    // 0-based, as YAML marks
  int column;  // 0-based
};

// The innermost '{' or '[' still open where the parser stopped (0-based line and column), outside
// quoted texts and comments; none when every bracket before it is closed.
std::optional<OpenBracket> UnclosedBracketBefore(const std::string& text, int stopLine, int stopColumn) {
  std::vector<OpenBracket> open;
  int line = 0, column = 0;
  char quote = 0;
  bool comment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The stop position itself is not scanned, so a bracket standing exactly there is not counted.
    if (line > stopLine || (line == stopLine && column >= stopColumn)) break;
    const char c = text[i];
    // A line end closes a comment but not a quoted text, which may run over several lines.
    if (c == '\n') {
      comment = false;
      ++line;
      column = 0;
      continue;
    }
    // The empty branch swallows the characters of a comment, so brackets and quotes in it change
    // nothing.
    if (comment) {
    } else if (quote) {
      // In a double-quoted text a backslash takes the next character with it, so an escaped quote
      // does not end the text. Single-quoted texts have no such escape and use a doubled quote
      // instead.
      if (quote == '"' && c == '\\') {
        ++i;
        ++column;
      } else if (c == quote) {
        // '' inside a single-quoted text is one quote.
        if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
          ++i;
          ++column;
        } else {
          quote = 0;
        }
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n')) {
      comment = true;
    } else if (c == '{' || c == '[') {
      open.push_back({c, line, column});
    } else if ((c == '}' || c == ']') && !open.empty()) {
      // The test for an empty stack above matters: pop_back on an empty vector is undefined, and a
      // stray closing bracket can come first.
      open.pop_back();
    }
    ++column;
  }
  if (open.empty()) return std::nullopt;
  return open.back();
}

// Where a fault of the parser is best told: a bracket left open is told where it was opened, not
// where the parser gave up on it, which may be many lines further.
SourceLocation FaultPlace(const std::string& text, const std::string& path, const YAML::Exception& fault,
                          std::string& message) {
  // Faults that an open bracket can cause further down. Some of them also occur without one, so
  // the text is scanned before the bracket is blamed.
  static const std::vector<std::string> s_afterOpenBracket = {"end of map flow not found",
                                                              "end of sequence flow not found", "illegal block entry",
                                                              "illegal map value", "illegal map key"};
  const bool flow = std::any_of(s_afterOpenBracket.begin(), s_afterOpenBracket.end(),
                                [&](const std::string& raw) { return fault.msg.rfind(raw, 0) == 0; });
  if (flow) {
    // If the scan finds no open bracket, control falls through to the plain message at the
    // parser's own position. 'message' is set on both ways out.
    if (auto open = UnclosedBracketBefore(text, fault.mark.line, fault.mark.column)) {
      const char close = open->bracket == '{' ? '}' : ']';
      message = std::string("a '") + open->bracket + "' opened here is never closed by its '" + close +
                "' (the parser gave up at line " + std::to_string(fault.mark.line + 1) + ")";
      return {path, open->line + 1, open->column + 1};
    }
  }
  message = PlainYamlMessage(fault.msg, LineAt(text, fault.mark.line));
  return {path, fault.mark.line + 1, fault.mark.column + 1};
}

}  // namespace

// A '.' or '-' may stand inside an id but not at its start.
bool IsValidId(const std::string& id) {
  static const std::regex s_id(R"(^[A-Za-z0-9_][A-Za-z0-9_.\-]*$)");
  return std::regex_match(id, s_id);
}

// Accepts three forms: '#' with a whole number such as '#-12', digits alone, or a name that starts
// with a letter or '_'. A mix such as '1a' fits none of them.
bool IsValidSymbolName(const std::string& name) {
  // Digits alone are names too: cutscene subtitle lines wait for animation mark "1", "2", ...
  static const std::regex s_name(R"(^(#-?[0-9]+|[0-9]+|[A-Za-z_][A-Za-z0-9_.\-]*)$)");
  return std::regex_match(name, s_name);
}

std::optional<StorySource> SourceReader::ReadFile(const std::string& path, Diagnostics& diagnostics) {
  // Binary mode keeps the bytes as they are, with no translation of line ends on platforms that do
  // this in text mode.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diagnostics.Error({path, 0, 0}, "cannot read the file");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ReadText(text.str(), path, diagnostics);
}

// 'path' is used for the places in messages and kept as the source path; nothing is opened here,
// so a text from memory can be read with a name of the caller's choice.
std::optional<StorySource> SourceReader::ReadText(const std::string& text, const std::string& path,
                                                  Diagnostics& diagnostics) {
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& fault) {
    std::string message;
    // FaultPlace fills 'message' as well as giving the place, so it must run before the message is
    // used.
    const SourceLocation where = FaultPlace(text, path, fault, message);
    diagnostics.Error(where, "YAML: " + message);
    return std::nullopt;
  }
  // The tree can also throw while its nodes are being read, after a parse that succeeded. Such a
  // fault ends the reading, and what was read up to then is dropped.
  try {
    return Reader(path, diagnostics).Read(root);
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
    return std::nullopt;
  }
}

}  // namespace Quillmark::StoryTool
