/*
 * Reports errors and doubtful spots in a set of story sources without changing them. Check
 * compares the sources with each other, gathers into one Usage what they all activate, create and
 * define, and only then visits each source, so a tag activated in one file counts when another
 * tests it. Links are followed through an IdIndex from id to position, from which ShapeOf derives
 * reachability and dead ends. Errors don't stop the run, so later steps must cope with unknown
 * children and duplicate ids. Checks against game resources, skins, coded words or game languages
 * are skipped when that data is not given.
 */
#include "tools/story/Linter.h"

#include <deque>
#include <map>
#include <set>
#include <unordered_set>

#include "platform/Hash.h"
#include "tools/story/EffectCatalogue.h"
#include "tools/story/IdIndex.h"
#include "tools/story/Suggestions.h"
#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

// Tags are compared by hash, so the entry tag is recognised by this value and not by its spelling
// in the source.
const int32_t kStartHash = Platform::StringToHash("Start");

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// An inverse Start condition does not make an object an entry point.
bool IsStart(const TagCondition& tag) { return tag.tag.hash == kStartHash && !tag.inverse; }

bool HasStart(const StorySource& source) {
  for (const SourceObject& object : source.objects) {
    for (const TagCondition& tag : object.tags) {
      if (IsStart(tag)) return true;
    }
  }
  return false;
}

// "start", "START", "Strat": a tag meant as the entry tag, which is case-sensitive.
bool LooksLikeStart(const TagCondition& tag) { return !IsStart(tag) && !DidYouMean(tag.tag.name, {"Start"}).empty(); }

bool HasEffect(const SourceObject& object, std::string_view className) {
  for (const SourceEffect& effect : object.effects) {
    if (effect.className == className) return true;
  }
  return false;
}

// `what` names the text for a message, built only for one.
template <class What>
void CheckTranslations(const LocalizedText& text, const StorySource& source, const What& what,
                       Diagnostics& diagnostics) {
  if (text.empty() || text.byLanguage.count("")) return;
  for (const std::string& language : source.languages) {
    if (!text.byLanguage.count(language)) {
      diagnostics.Error(text.where, what() + " has no " + language + " translation");
    }
  }
}

// A translated text shows the same values in every language: a French text that drops
// {counter:fuel} or writes {name:2} for the English {name:1} tells the players something else.
template <class What>
void CheckPlaceholdersAgree(const LocalizedText& text, const StorySource& source, const What& what,
                            Diagnostics& diagnostics) {
  // With fewer than two languages there is nothing to compare; a language the text lacks is left
  // to CheckTranslations.
  if (text.byLanguage.size() < 2) return;
  // Most texts hold no placeholder at all: no need to read them again.
  auto placeholdersOf = [](const std::string& value) {
    return value.find('{') == std::string::npos ? std::vector<std::string>() : TextMarkup::PlaceholderSet(value);
  };
  // The reference is the first listed language that the text really has. With languages [en, fr,
  // de] and a text in fr and de only, fr sets the expected placeholders and de is compared with
  // it.
  const std::string* firstLanguage = nullptr;
  const std::string* firstValue = nullptr;
  // These views point into the values held by the text, so the comparison copies no strings;
  // placeholdersOf makes copies, but only for a message.
  std::vector<std::string_view> expected;
  for (const std::string& language : source.languages) {
    auto value = text.byLanguage.find(language);
    if (value == text.byLanguage.end()) continue;
    std::vector<std::string_view> placeholders;
    try {
      // A value without '{' keeps an empty list, which still counts: it differs from a language
      // that does show a value.
      if (value->second.find('{') != std::string::npos) placeholders = TextMarkup::PlaceholderViews(value->second);
    } catch (const std::invalid_argument&) {
      return;  // Reported by the reader with its location.
    }
    if (!firstLanguage) {
      firstLanguage = &language;
      firstValue = &value->second;
      expected = std::move(placeholders);
    } else if (placeholders != expected) {
      // Points at the value of the differing language when its place is known, otherwise at the
      // text as a whole.
      auto where = text.valueWhere.find(language);
      diagnostics.Error(where != text.valueWhere.end() ? where->second : text.where,
                        "the " + language + " " + what() + " has placeholders " +
                            TextMarkup::JoinPlaceholders(placeholdersOf(value->second)) + ", the " + *firstLanguage +
                            " one " + TextMarkup::JoinPlaceholders(placeholdersOf(*firstValue)) +
                            ": every language shows the same values");
    }
  }
}

// Every placeholder of every language of a text, each once.
std::vector<Placeholder> PlaceholdersOf(const LocalizedText& text) {
  // Two placeholders are the same when kind and parameters agree, so {name:1} in two languages is
  // returned once, but {name:1} and {name:2} are both kept. A language that does not compile adds
  // nothing, and the others are still read.
  std::vector<Placeholder> all;
  std::set<std::pair<std::string, std::vector<std::string>>> seen;
  for (const auto& [language, value] : text.byLanguage) {
    try {
      for (Placeholder& p : TextMarkup::Compile(value).placeholders) {
        // The set takes copies of the kind and parameters, so the placeholder can be moved out
        // afterwards.
        if (seen.emplace(p.kind, p.params).second) all.push_back(std::move(p));
      }
    } catch (const std::invalid_argument&) {
      // Reported by the reader with its location.
    }
  }
  return all;
}

// What a whole story does with its tags, counters and coded words, to compare with what it tests.
struct Usage {
  // Tags and counters are kept as hashes, because the conditions are compared by hash. A name
  // joins the suggestion lists only when its hash is new, so each hash is suggested under the
  // first name met.
  std::set<int32_t> activatedTags;
  std::set<int32_t> createdCounters;
  std::set<std::string> files;
  // The names, for suggestions.
  std::vector<std::string> tagNames;
  std::vector<std::string> counterNames;
};

// Has to see every source before any of them is checked for warnings: a tag or counter made in one
// file may be tested in another, and LoadFile may name any file of the set.
Usage CollectUsage(const std::vector<StorySource>& sources) {
  Usage usage;
  for (const StorySource& source : sources) {
    usage.files.insert(source.file);
    for (const SourceObject& object : source.objects) {
      for (const SourceEffect& effect : object.effects) {
        const bool activates = effect.className == "ActivateTags" || effect.className == "ActivateTagsAmongst" ||
                               effect.className == "ActivateTagsRandom";
        if (activates) {
          if (auto f = effect.fields.find("hashedTags"); f != effect.fields.end()) {
            for (const Symbol& tag : f->second.symbols) {
              if (usage.activatedTags.insert(tag.hash).second) usage.tagNames.push_back(tag.name);
            }
          }
        }
        // An update counts as creating the counter too, so a counter that is only ever updated
        // draws no warning.
        if (effect.className == "ActivateCounter" || effect.className == "UpdateCounter") {
          if (auto f = effect.fields.find("hash"); f != effect.fields.end()) {
            if (usage.createdCounters.insert(f->second.symbol.hash).second)
              usage.counterNames.push_back(f->second.symbol.name);
          }
        }
      }
    }
  }
  return usage;
}

// Gives an empty list without a dictionary, so callers can pass the result on as suggestions.
std::vector<std::string> CodedWordKeys(const LintOptions& options) {
  std::vector<std::string> keys;
  if (options.codedWords) {
    for (const auto& [key, count] : *options.codedWords) keys.push_back(key);
  }
  return keys;
}

// A name the game looks up at run time: without it a player sees nothing, or a placeholder of it.
void CheckName(GameResources::Kind kind, const std::string& name, const SourceLocation& where,
               const LintOptions& options, Diagnostics& diagnostics) {
  // Names starting with '#' are let through unchecked, as are empty ones, and without game
  // resources there is nothing to look in.
  if (name.empty() || name[0] == '#' || !options.resources || options.resources->Has(kind, name)) return;
  const std::string what = GameResources::Describe(kind);
  // The plural is made by adding an s, except for music, which stays as it is.
  diagnostics.Error(where, what + " '" + name + "' is not one of the game's " +
                               (kind == GameResources::Kind::Music ? what : what + "s") + " (" +
                               GameResources::Where(kind) + " in " + options.resources->root().string() + ")" +
                               DidYouMean(name, options.resources->Names(kind)));
}

void CheckNamesOf(const LocalizedText& text, const LintOptions& options, Diagnostics& diagnostics) {
  if (!options.resources) return;
  for (const Placeholder& p : PlaceholdersOf(text)) {
    if (p.kind == "coded") CheckName(GameResources::Kind::CodedWord, p.params[0], text.where, options, diagnostics);
  }
}

// Only a warning, and only when a skin list was given. With game resources the same skin goes
// through CheckName, so reporting it here as well would repeat it.
void CheckSkin(const std::string& skin, const SourceLocation& where, const LintOptions& options,
               Diagnostics& diagnostics) {
  // The game's own skins, when known, are checked as errors instead.
  if (skin.empty() || !options.skins || options.skins->count(skin) || options.resources) return;
  diagnostics.Warning(where, "skin '" + skin + "' is not in the skin list");
}

void CheckPlaceholders(const LocalizedText& text, const StorySource& source, const Usage& usage,
                       const LintOptions& options, Diagnostics& diagnostics) {
  for (const Placeholder& p : PlaceholdersOf(text)) {
    // The name in the text is hashed the same way as a Symbol, to match the hashes in Usage.
    if (p.kind == "counter" && !usage.createdCounters.count(Symbol::FromName(p.params[0]).hash)) {
      diagnostics.Warning(text.where, "the text shows counter '" + p.params[0] +
                                          "', which no ActivateCounter or UpdateCounter creates (it reads -1)" +
                                          DidYouMean(p.params[0], usage.counterNames));
    }
    // Players in a text count from 1, so the number of players is itself valid: in a story for
    // two, {name:2} passes and {name:3} is reported.
    if (p.kind == "name" && std::atoi(p.params[0].c_str()) > source.players) {
      diagnostics.Warning(text.where, "{name:" + p.params[0] + "} names a player the story does not have (it has " +
                                          std::to_string(source.players) +
                                          ", {name:1} to {name:" + std::to_string(source.players) + "})");
    }
    // With game resources, CheckNamesOf already reports an unknown coded word as an error; the
    // dictionary is used only in their absence.
    if (p.kind == "coded" && options.codedWords && !options.resources && !options.codedWords->count(p.params[0])) {
      diagnostics.Warning(text.where, "coded word '" + p.params[0] + "' is not in the coded-words dictionary" +
                                          DidYouMean(p.params[0], CodedWordKeys(options)));
    }
  }
}

// Objects reached from the start objects by children links.
std::vector<bool> Reachable(const StorySource& source, const IdIndex& byId) {
  // A breadth-first walk. An object is marked when it is queued, not when it is taken out, so it
  // enters the queue once and loops in the story come to an end. Conditions are not evaluated:
  // reachable means that a chain of children leads there, not that a player will get there.
  // Unknown children are passed over, since CheckErrors reports them.
  std::vector<bool> seen(source.objects.size(), false);
  std::deque<size_t> queue;
  for (size_t i = 0; i < source.objects.size(); ++i) {
    for (const TagCondition& tag : source.objects[i].tags) {
      if (tag.tag.hash == kStartHash && !tag.inverse && !seen[i]) {
        seen[i] = true;
        queue.push_back(i);
      }
    }
  }
  while (!queue.empty()) {
    size_t i = queue.front();
    queue.pop_front();
    for (const std::string& child : source.objects[i].children) {
      const int32_t* found = byId.Find(child);
      if (found && !seen[static_cast<size_t>(*found)]) {
        seen[static_cast<size_t>(*found)] = true;
        queue.push_back(static_cast<size_t>(*found));
      }
    }
  }
  return seen;
}

// A dead end is an ending when the ending was launched on the way there: by the object itself,
// or by every object that leads to it (directly or through objects that all have launched it).
std::vector<bool> AfterEnding(const StorySource& source, const IdIndex& byId) {
  const size_t n = source.objects.size();
  // The child links turned round: parents[c] lists the positions of the objects that lead to c.
  std::vector<std::vector<size_t>> parents(n);
  for (size_t i = 0; i < n; ++i) {
    for (const std::string& child : source.objects[i].children) {
      if (const int32_t* found = byId.Find(child)) parents[static_cast<size_t>(*found)].push_back(i);
    }
  }
  std::vector<bool> ended(n, false);
  for (size_t i = 0; i < n; ++i) ended[i] = HasEffect(source.objects[i], "LaunchEnding");
  // Repeats until a pass changes nothing, because an object may stand before its parents in the
  // source. With C, B, A in that order, A launching the ending and leading to B, and B to C: the
  // first pass settles B, the second C, the third finds nothing new. Entries only go from false to
  // true, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < n; ++i) {
      // An object without parents has nothing to inherit from. Without this test the check over no
      // parents would succeed and mark it as ended.
      if (ended[i] || parents[i].empty()) continue;
      bool all = true;
      for (size_t p : parents[i]) all = all && ended[p];
      if (all) ended[i] = changed = true;
    }
  }
  return ended;
}

// Covers what a story can ship with but probably does not intend. It relies on CheckErrors running
// on the same source, and stays quiet where that already reports the cause.
void CheckWarnings(const StorySource& source, const Usage& usage, const LintOptions& options,
                   Diagnostics& diagnostics) {
  // The vectors of the shape run parallel to source.objects and are read with the same position i.
  const Linter::Shape shape = Linter::ShapeOf(source);
  const std::vector<bool>& reachable = shape.reachable;
  // Without a start object everything is unreachable: the one error about the start says it all.
  const bool started = HasStart(source);
  // One bit for each player: 2 players give (1 << 2) - 1 = 3. From 32 players on the shift would
  // be undefined, so all bits are set directly.
  const int32_t allPlayers = source.players >= 32 ? -1 : static_cast<int32_t>((1u << source.players) - 1);
  std::set<std::string> ids;
  for (size_t i = 0; i < source.objects.size(); ++i) {
    const SourceObject& object = source.objects[i];
    // A second object of one id is an error already; what the links make of it would only repeat it.
    if (!object.id.empty() && !ids.insert(object.id).second) continue;
    if (started && !reachable[i]) {
      diagnostics.Warning(object.where, "'" + object.id + "' cannot be reached from the start objects");
    }
    if (shape.deadEnd[i]) {
      diagnostics.Warning(object.where, "'" + object.id +
                                            "' is a dead end that is not an ending (add a LaunchEnding effect, "
                                            "children, or a LoadFile)");
    }
    // Only the bits of players the story has count. With 2 players, a mask of 4 leaves 4 & 3 = 0,
    // so nobody is offered the object. A story for one player is not checked.
    if (object.input && source.players > 1 && (object.players & allPlayers) == 0) {
      diagnostics.Warning(object.where, "input object '" + object.id + "' is offered to no player of the story");
    }
    for (const TagCondition& tag : object.tags) {
      // Nothing has to activate Start. When no object has it, a near miss such as 'start' is
      // passed over too, because CheckErrors reports the missing entry tag and one warning more
      // would only distract.
      if (tag.tag.hash != kStartHash && !usage.activatedTags.count(tag.tag.hash) && (started || !LooksLikeStart(tag))) {
        diagnostics.Warning(tag.tag.where, "tag '" + tag.tag.name + "' is tested but never activated" +
                                               DidYouMean(tag.tag.name, usage.tagNames));
      }
    }
    for (const CounterCondition& counter : object.counters) {
      if (!usage.createdCounters.count(counter.counter.hash)) {
        diagnostics.Warning(counter.where, "counter '" + counter.counter.name +
                                               "' is compared but never created (the condition always fails)" +
                                               DidYouMean(counter.counter.name, usage.counterNames));
      }
    }
    CheckSkin(object.skin, object.where, options, diagnostics);
    CheckPlaceholders(object.text, source, usage, options, diagnostics);
    CheckPlaceholders(object.button, source, usage, options, diagnostics);
    for (const SourceEffect& effect : object.effects) {
      for (const auto& [name, value] : effect.fields) {
        // Goes by the field's name alone, so it applies to an effect of any class that has a skin
        // field.
        if (name == "skin") CheckSkin(value.text, value.where, options, diagnostics);
        if (value.kind == FieldKind::Text) CheckPlaceholders(value.localized, source, usage, options, diagnostics);
        if (value.kind == FieldKind::Mask && value.mask == 0) {
          diagnostics.Warning(value.where, "an empty mask is read back as every player from Protobuf files");
        }
      }
      if (effect.className == "LoadFile") {
        auto file = effect.fields.find("file");
        // A LoadFile without a file field is an error in CheckErrors; here only a name that is
        // given is compared with the files of all sources.
        if (file != effect.fields.end() && !usage.files.count(file->second.text)) {
          diagnostics.Warning(file->second.where,
                              "LoadFile names '" + file->second.text + "', which none of the given sources defines");
        }
      }
      if (effect.className == "UpdateCodedWord" && options.codedWords && !options.resources) {
        auto key = effect.fields.find("key");
        auto index = effect.fields.find("index");
        if (key != effect.fields.end()) {
          auto word = options.codedWords->find(key->second.text);
          if (word == options.codedWords->end()) {
            diagnostics.Warning(key->second.where, "coded word '" + key->second.text + "' is not in the dictionary" +
                                                       DidYouMean(key->second.text, CodedWordKeys(options)));
          } else if (index != effect.fields.end() && index->second.integer >= word->second) {
            // The dictionary holds the number of translations per word and the index counts from
            // 0: for a word with 3, indices 0 to 2 pass and 3 is reported.
            diagnostics.Warning(index->second.where, "coded word '" + key->second.text + "' has only " +
                                                         std::to_string(word->second) + " translation(s)");
          }
        }
      }
    }
    if (object.type == ObjectType::Custom && object.bot == 0 && options.protobuf) {
      diagnostics.Warning(object.where, "bot priority 0 is read back as 128 from Protobuf files");
    }
  }
}

}  // namespace

// Finds what makes a source unfit to build. The first loop has to finish before the others start,
// since a child or an effect may name an object further down.
void Linter::CheckErrors(const StorySource& source, const LintOptions& options, Diagnostics& diagnostics) {
  IdIndex byId(source.objects.size());
  bool hasStart = false;
  const TagCondition* nearStart = nullptr;
  for (size_t position = 0; position < source.objects.size(); ++position) {
    const SourceObject& object = source.objects[position];
    if (object.id.empty()) continue;
    // Insert keeps the earlier entry and returns its position, which gives the line for the
    // message: for the ids a, b, a, the third call returns 0 and false. Links to a repeated id
    // therefore mean its first object.
    auto [first, inserted] = byId.Insert(object.id, static_cast<int32_t>(position));
    if (!inserted) {
      diagnostics.Error(object.where, "duplicate id '" + object.id + "' (first at line " +
                                          std::to_string(source.objects[static_cast<size_t>(first)].where.line) + ")");
    }
    for (const TagCondition& tag : object.tags) {
      hasStart = hasStart || IsStart(tag);
      // Keeps the first near miss only. The pointer goes into the source, which does not change
      // during the check.
      if (!nearStart && LooksLikeStart(tag)) nearStart = &tag;
    }
  }
  // The ids in source order, each once, for suggestions: gathered for the first unknown name only.
  std::vector<std::string> idList;
  auto ids = [&]() -> const std::vector<std::string>& {
    if (idList.empty()) {
      std::unordered_set<std::string_view> listed;
      for (const SourceObject& object : source.objects) {
        if (!object.id.empty() && listed.insert(object.id).second) idList.push_back(object.id);
      }
    }
    return idList;
  };
  // A near miss gives the more useful message, placed at the tag itself; the general one is for
  // stories without any. A source with no objects gets neither.
  if (!hasStart && nearStart) {
    diagnostics.Error(nearStart->tag.where, "no object is tagged Start, the entry tag, which is case-sensitive: tag '" +
                                                nearStart->tag.name + "' is not it (did you mean 'Start'?)");
  } else if (!hasStart && !source.objects.empty()) {
    diagnostics.Error(source.where, "no object is tagged Start: the story would offer nothing");
  }
  // Compares the lists in order, so [fr, en] against the game's [en, fr] is an error although both
  // hold the same languages. A source that lists none is not compared.
  if (options.gameLanguages && !source.languages.empty() && source.languages != *options.gameLanguages) {
    diagnostics.Error(source.languagesWhere,
                      "languages [" + Join(source.languages) + "] are not the game's \"Languages\" setting [" +
                          Join(*options.gameLanguages) + "] (" + options.gameLanguagesWhere.ToString() +
                          "): the game picks a story's text by the index of its language there");
  }
  if (source.cast) {
    const StoryCastSource& cast = *source.cast;
    if (static_cast<int>(cast.players.size()) > source.players) {
      // Points at the first player too many: with 2 players and 3 in the cast, that is position 2.
      // The size test above guarantees that this entry exists.
      diagnostics.Error(cast.players[static_cast<size_t>(source.players)].where,
                        "the cast names " + std::to_string(cast.players.size()) + " players; the story has " +
                            std::to_string(source.players));
    }
    for (size_t p = 0; p < cast.players.size(); ++p) {
      const std::string who = "player " + std::to_string(p) + " of the cast";
      CheckTranslations(
          cast.players[p].name, source, [&] { return "the name of " + who; }, diagnostics);
      CheckTranslations(
          cast.players[p].character, source, [&] { return "the character of " + who; }, diagnostics);
    }
    for (const CastSpeaker& speaker : cast.speakers) {
      CheckName(GameResources::Kind::Skin, speaker.skin, speaker.where, options, diagnostics);
      CheckTranslations(
          speaker.name, source, [&] { return "the speaker of skin '" + speaker.skin + "'"; }, diagnostics);
    }
  }
  for (const SourceObject& object : source.objects) {
    // Needs childLocations to be as long as children, since both are read with the same position.
    for (size_t c = 0; c < object.children.size(); ++c) {
      if (!byId.Contains(object.children[c])) {
        diagnostics.Error(object.childLocations[c], "child '" + object.children[c] + "' of '" + object.id +
                                                        "' is no object of this file" +
                                                        DidYouMean(object.children[c], ids()));
      }
    }
    CheckTranslations(
        object.text, source, [&] { return "the text of '" + object.id + "'"; }, diagnostics);
    CheckTranslations(
        object.button, source, [&] { return "the button of '" + object.id + "'"; }, diagnostics);
    CheckPlaceholdersAgree(
        object.text, source, [&] { return "text of '" + object.id + "'"; }, diagnostics);
    CheckPlaceholdersAgree(
        object.button, source, [&] { return "button of '" + object.id + "'"; }, diagnostics);
    CheckName(GameResources::Kind::Skin, object.skin, object.where, options, diagnostics);
    CheckNamesOf(object.text, options, diagnostics);
    CheckNamesOf(object.button, options, diagnostics);
    // Any type but Node is treated as a line, and a line must have text.
    if (object.type != ObjectType::Node && object.text.empty()) {
      diagnostics.Error(object.where, "line '" + object.id + "' has no text");
    }
    for (const SourceEffect& effect : object.effects) {
      const EffectInfo* info = EffectCatalogue::Find(effect.className);
      // An effect the catalogue does not know is passed over here. A negative subtype marks one
      // that Protobuf files have no place for, which matters only when they are to be written.
      if (info && info->subtype < 0 && options.protobuf) {
        diagnostics.Error(effect.where,
                          "effect " + effect.className + " cannot be stored in Protobuf story files (only NETBinary)");
      }
      for (const auto& [name, value] : effect.fields) {
        // The catalogue of resource kinds decides by effect class and field name whether a field
        // names a resource; only plain string fields are looked up.
        if (auto kind = GameResources::KindOf(effect.className, name); kind && value.kind == FieldKind::String)
          CheckName(*kind, value.text, value.where, options, diagnostics);
        if (value.kind == FieldKind::Text) CheckNamesOf(value.localized, options, diagnostics);
        if (value.kind == FieldKind::Text) {
          CheckTranslations(
              value.localized, source, [&] { return "the " + name + " of an effect of '" + object.id + "'"; },
              diagnostics);
          CheckPlaceholdersAgree(
              value.localized, source, [&] { return name + " of an effect of '" + object.id + "'"; }, diagnostics);
        }
        // A field of this kind holds the id of an object and is checked like a child link, against
        // the ids of this source alone.
        if (value.kind == FieldKind::Object && !byId.Contains(value.text)) {
          diagnostics.Error(value.where,
                            "'" + value.text + "' is no object of this file" + DidYouMean(value.text, ids()));
        }
      }
      if (effect.className == "LoadFile") {
        auto file = effect.fields.find("file");
        if (file == effect.fields.end() || file->second.text.empty()) {
          diagnostics.Error(effect.where, "LoadFile needs the 'file' to switch to");
        }
      }
    }
  }
}

// Works out the links of one source, with one entry per object in each vector of the result. For a
// repeated id the index keeps the first position, as in CheckErrors.
Linter::Shape Linter::ShapeOf(const StorySource& source) {
  IdIndex byId(source.objects.size());
  for (size_t i = 0; i < source.objects.size(); ++i) byId.Insert(source.objects[i].id, static_cast<int32_t>(i));
  Shape shape;
  shape.reachable = Reachable(source, byId);
  const std::vector<bool> ended = AfterEnding(source, byId);
  for (size_t i = 0; i < source.objects.size(); ++i) {
    const SourceObject& object = source.objects[i];
    shape.ending.push_back(HasEffect(object, "LaunchEnding"));
    // An object without children is a dead end unless it loads another file, an ending was
    // launched at it or on every way to it, or the source is a cutscene, where none counts as one.
    shape.deadEnd.push_back(object.children.empty() && !HasEffect(object, "LoadFile") && !ended[i] && !source.cutscene);
  }
  return shape;
}

void Linter::CheckAcross(const std::vector<StorySource>& sources, Diagnostics& diagnostics) {
  // Two sources of one story file: compiling both would write the second over the first.
  std::map<std::string, const StorySource*> byFile;
  for (const StorySource& source : sources) {
    if (source.file.empty()) continue;
    auto [it, inserted] = byFile.emplace(source.file, &source);
    if (!inserted) {
      diagnostics.Error(source.fileWhere, "file '" + source.file + "' is also the file of " +
                                              it->second->fileWhere.ToString() +
                                              ": each story file has one source (give each its own 'file')");
    }
  }
  // The first source that lists languages is the reference for all later ones; sources without a
  // list are left out.
  const StorySource* first = nullptr;
  for (const StorySource& source : sources) {
    if (source.languages.empty()) continue;
    if (!first) {
      first = &source;
    } else if (source.languages != first->languages) {
      diagnostics.Error(source.languagesWhere,
                        "languages [" + Join(source.languages) + "] differ from [" + Join(first->languages) + "] of " +
                            first->languagesWhere.ToString() +
                            ": the files of one story list the same languages in the same order");
    }
  }
}

// Usage is collected over all the sources before the loop, because the warnings of the first
// source may depend on the last. Warnings are given for a source even when it has errors, so one
// run shows both.
void Linter::Check(const std::vector<StorySource>& sources, const LintOptions& options, Diagnostics& diagnostics) {
  CheckAcross(sources, diagnostics);
  const Usage usage = CollectUsage(sources);
  for (const StorySource& source : sources) {
    CheckErrors(source, options, diagnostics);
    CheckWarnings(source, usage, options, diagnostics);
  }
}

}  // namespace Quillmark::StoryTool
