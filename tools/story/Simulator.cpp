/*
 * Plays games of a story through the engine's Story without a game scene and gathers what
 * happened. The constructor builds a slot table per source, Impl then serves those sources to
 * Story as its files, and an observer on the effects notes a launched ending. Run plays many
 * seeded games with bots and totals them in a report, while Play follows one list of choices and
 * keeps its Story for later counter reads. Both repeat the same two steps: a MoveNextRunner pass
 * that yields the offered objects, then a Select of one of them. Object pointers lead back to file
 * and slot through the origins map, which must be cleared before a game's Story is built.
 */
#include "tools/story/Simulator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <unordered_map>

#include <unistd.h>

#include "engine/effects/Catalogue.h"
#include "engine/settings/FictionRandom.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/texts/PluralForms.h"
#include "platform/Hash.h"
#include "tools/story/IndexLock.h"
#include "tools/story/MoveNextRunner.h"
#include "tools/story/ObservedEffect.h"
#include "tools/story/StoryBuilder.h"
#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

// Where an object of a loaded file came from.
struct Origin {
  size_t file = 0;
  // The slot in the story file, not the position in source.objects; sourceIndexOfSlot converts one
  // to the other.
  int index = 0;
};

}  // namespace

// Serves the story's file loads from the sources, built afresh for every load as a real load
// decodes afresh, and remembers which object is which.
struct Simulator::Impl final : public StoryFileSource {
  struct File {
    StorySource source;
    // One more than the highest object index, so it can exceed the number of objects when indices
    // have holes.
    int slots = 0;
    std::vector<int> sourceIndexOfSlot;  // -1 for a hole
  };

  // Kept in the order given to the constructor, and the first one is the default start. Origins,
  // fileByPath and Run's tables refer to files by position, so the order must not change after
  // construction.
  std::vector<File> files;
  std::unordered_map<std::string, size_t> fileByPath;
  // Keyed by address, and a later game's objects may reuse the addresses of freed ones, so entries
  // must not outlive their game.
  std::unordered_map<const IFictionObject*, Origin> origins;
  ObservedEffect::Observer observer;
  // Set by the observer during a selection.
  bool endingLaunched = false;
  // Has a meaning only while endingLaunched is true; it is not reset between games.
  std::string endingWhere;
  // The object handed to Select last, named as the ending's source when the effect itself carries
  // no object.
  const IFictionObject* selecting = nullptr;
  // The game of the last Play, kept so that its state can be read after it.
  std::unique_ptr<Story> played;

  int16_t LoadPlayers(const std::string& file) override {
    return static_cast<int16_t>(files.at(Find(file)).source.players);
  }

  IStory::ObjectList LoadObjects(const std::string& file, int32_t lang) override {
    const size_t f = Find(file);
    // The language number is clamped to the list: with two languages, -1 reads the first and 5
    // reads the second. An empty language list makes at() throw.
    const File& entry = files[f];
    const std::string& language = entry.source.languages.at(
        std::min<size_t>(static_cast<size_t>(std::max(lang, 0)), entry.source.languages.size() - 1));
    IStory::ObjectList objects = StoryBuilder(entry.source, entry.slots).Build(language);
    // The position in the built list is taken as the slot, so Build must return its objects in
    // slot order for Name to find the right id.
    for (size_t i = 0; i < objects.size(); ++i) origins[objects[i].get()] = {f, static_cast<int>(i)};
    ObservedEffect::WrapAll(objects, &observer);
    return objects;
  }

  // Throws for an unknown path instead of returning a marker, so callers use the result as an
  // index without a check.
  size_t Find(const std::string& file) const {
    auto found = fileByPath.find(file);
    if (found == fileByPath.end()) throw std::runtime_error("no source defines the story file '" + file + "'");
    return found->second;
  }

  // Gives "file#id", or "?" for a pointer that no load of this game recorded. A slot without a
  // source object, say 7, reads "file#<removed 7>".
  std::string Name(const IFictionObject* object) const {
    auto found = origins.find(object);
    if (found == origins.end()) return "?";
    const File& file = files[found->second.file];
    int s = file.sourceIndexOfSlot[static_cast<size_t>(found->second.index)];
    return file.source.file + "#" +
           (s < 0 ? "<removed " + std::to_string(found->second.index) + ">"
                  : file.source.objects[static_cast<size_t>(s)].id);
  }
};

Simulator::Simulator(std::vector<StorySource> sources) : m_impl(std::make_unique<Impl>()) {
  for (StorySource& source : sources) {
    Impl::File file;
    file.source = std::move(source);
    file.slots = 0;
    // Indices 0, 2 and 5 give six slots, with 1, 3 and 4 left as holes.
    for (const SourceObject& object : file.source.objects) file.slots = std::max(file.slots, object.index + 1);
    if (file.slots == 0 || std::any_of(file.source.objects.begin(), file.source.objects.end(),
                                       [](const SourceObject& o) { return o.index < 0; })) {
      // Reached when there are no objects or at least one has no index yet. Assign must leave
      // every index between 0 and the returned count less one, since the table below is filled by
      // index without a check.
      file.slots = IndexLock().Assign(file.source);
    }
    file.sourceIndexOfSlot.assign(static_cast<size_t>(file.slots), -1);
    for (size_t i = 0; i < file.source.objects.size(); ++i) {
      file.sourceIndexOfSlot[static_cast<size_t>(file.source.objects[i].index)] = static_cast<int>(i);
    }
    // Taken before the push_back, when the size is still the position this file will get. Of two
    // sources with the same path, the later one is found.
    m_impl->fileByPath[file.source.file] = m_impl->files.size();
    m_impl->files.push_back(std::move(file));
  }
  Impl& impl = *m_impl;
  // The lambda keeps a reference to Impl, which stays valid because Impl lives on the heap for as
  // long as the Simulator.
  impl.observer = [&impl](const Effects::Effect& effect) {
    if (effect.TypeName() == Effects::LaunchEnding::Name) {
      impl.endingLaunched = true;
      impl.endingWhere = impl.Name(effect.fictionObj ? effect.fictionObj : impl.selecting);
    }
  };
}

Simulator::~Simulator() = default;

namespace {

// The list must not be empty. A single object is returned without drawing, so forced moves leave
// the random stream where it was. The draw is used as an index, which relies on Range leaving out
// its upper bound.
IFictionObject* SelectRandom(const std::vector<IFictionObject*>& list) {
  if (list.size() == 1) return list[0];
  return list[static_cast<size_t>(FictionRandom::Range(0, static_cast<int32_t>(list.size())))];
}

// The offline partner's rule (with every offered object when none is a custom punchline).
IFictionObject* SelectByBotPriority(const std::vector<IFictionObject*>& list) {
  // Stays at -1 when no custom punchline is offered, which the test below takes as the sign to
  // draw from the whole list. With priorities 128, 200 and 200, the draw is between the last two.
  int best = -1;
  for (IFictionObject* object : list) {
    if (auto* custom = dynamic_cast<CustomPunchline*>(object)) best = std::max<int>(best, custom->botPriority);
  }
  if (best < 0) return SelectRandom(list);
  std::vector<IFictionObject*> candidates;
  for (IFictionObject* object : list) {
    auto* custom = dynamic_cast<CustomPunchline*>(object);
    if (custom && custom->botPriority == best) candidates.push_back(object);
  }
  return SelectRandom(candidates);
}

// The loop the end of a game keeps repeating: its shortest cycle, as "a -> b -> a", started at its
// smallest name so that one loop entered at different places reads the same; and the objects it
// goes through, which games that wander the same loop in different orders share.
struct Loop {
  std::string text;
  std::string objects;
};

// Finds the smallest period whose last entries equal the ones just before them. For x, b, a, b, a
// period 1 fails and period 2 matches, so the cycle b, a is rotated to "a -> b -> a". At least two
// rounds must fit in the tail, hence the limit of n / 2.
Loop LoopOf(const std::vector<std::string>& tail) {
  const size_t n = tail.size();
  // The object set comes from the whole tail, sorted and without duplicates, so it does not depend
  // on the order of visits or on whether a cycle is found.
  std::vector<std::string> names(tail.begin(), tail.end());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string objects;
  for (const std::string& name : names) objects += name + " ";
  for (size_t period = 1; period <= n / 2; ++period) {
    bool repeats = true;
    for (size_t i = n - period; i < n && repeats; ++i) repeats = tail[i] == tail[i - period];
    if (repeats) {
      std::vector<std::string> cycle(tail.end() - static_cast<std::ptrdiff_t>(period), tail.end());
      std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
      std::string text;
      for (const std::string& name : cycle) text += name + " -> ";
      return {text + cycle.front(), objects};
    }
  }
  // An empty tail, as when the step limit is zero, has no last name to show and gives "?".
  return {"no short cycle; last: " + (tail.empty() ? std::string("?") : tail.back()), objects};
}

}  // namespace

SimulationReport Simulator::Run(const SimulationOptions& options) {
  Impl& impl = *m_impl;
  SimulationReport report;
  report.runs = options.runs;
  // Without sources the report holds nothing but the number of runs.
  if (impl.files.empty()) return report;
  const std::string start = options.startFile.empty() ? impl.files[0].source.file : options.startFile;
  // The start file's player count sizes the per-player tables for the whole run, whichever files
  // the games enter later.
  int players = impl.files[impl.Find(start)].source.players;
  report.coverage.assign(static_cast<size_t>(players), {0, 0});
  // Endless games grouped by the objects their loop goes through -> the first one's cycle.
  std::map<std::string, std::string> loopGroups;
  std::map<std::string, std::set<std::string>> loopVariants;

  // visits[file][slot]; chosenBy[file][slot] bit p: player p chose it.
  std::vector<std::vector<int64_t>> visits(impl.files.size());
  std::vector<std::vector<uint32_t>> chosenBy(impl.files.size());
  // taken[file][source object][child position]: how often a game went from the object to that child.
  std::vector<std::vector<std::vector<int64_t>>> taken(impl.files.size());
  for (size_t f = 0; f < impl.files.size(); ++f) {
    visits[f].assign(static_cast<size_t>(impl.files[f].slots), 0);
    chosenBy[f].assign(static_cast<size_t>(impl.files[f].slots), 0);
    // Indexed by position in source.objects, unlike visits and chosenBy, which are indexed by
    // slot. Mixing the two would credit the wrong object wherever indices differ from source
    // order.
    for (const SourceObject& object : impl.files[f].source.objects) taken[f].emplace_back(object.children.size(), 0);
  }

  // Every game writes its persistent data when it switches files; in memory those writes cost
  // nothing, on a disk their flushes would dominate the run.
  std::error_code noShm;
  // The error_code overload reports a missing /dev/shm as false instead of throwing, and the
  // system's temporary folder is used then.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", noShm)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  // The process id keeps simulators that run at the same time out of each other's folders.
  const std::filesystem::path scratch = base / ("quillmark-simulate-" + std::to_string(::getpid()));
  PersistentDataFolder::SetRoot(scratch);
  MoveNextRunner runner;
  int64_t totalSteps = 0;
  for (int run = 0; run < options.runs; ++run) {
    // Seeds count up from options.seed: seed 1 with three runs plays seeds 1, 2 and 3.
    FictionRandom::InitState(options.seed + run);
    // The ending flag and the origins are reset before the Story exists, so that nothing its loads
    // record is thrown away.
    impl.endingLaunched = false;
    impl.origins.clear();
    Story story(start, options.maxPunchlines, false, impl);
    // The loop below has no wait for a background load, so files must load synchronously.
    story.SetLoadFilesAsync(false);
    std::set<size_t> entered;
    std::vector<std::string> tail;
    // Step of each player's last turn; -1 means the player has not acted.
    std::vector<int> lastActed(static_cast<size_t>(players), -1);
    std::optional<Origin> previous;
    int steps = 0;
    bool finished = false;
    while (steps < options.maxSteps) {
      MoveNextResult result;
      runner.Run(story, result);
      const std::vector<IFictionObject*>& offered = *result.result;
      // An empty offer ends the game in one of three ways: an ending was launched, a cutscene ran
      // out, or the game is stuck.
      if (offered.empty()) {
        if (!impl.endingLaunched) {
          const IFictionObject* last = story.currentObject();
          const auto origin = impl.origins.find(last);
          const bool cutscene = origin != impl.origins.end() && impl.files[origin->second.file].source.cutscene;
          if (cutscene) {
            ++report.endings[impl.Name(last) + " (end of cutscene)"];
          } else {
            // The last object is null when nothing was ever selected, hence "<start>". Games stuck
            // at the same object share one entry: the count adds up, and the player is that of the
            // latest such game.
            SimulationReport::Stuck& stuck = report.stuck[last ? impl.Name(last) : "<start>"];
            stuck.where = last ? impl.Name(last) : "<start>";
            stuck.player = story.currentPlayer();
            ++stuck.count;
          }
        } else {
          // An ending is counted when the offer runs dry, not when it is launched. If a game
          // launched several, the last one gets the count.
          ++report.endings[impl.endingWhere];
        }
        finished = true;
        break;
      }
      IFictionObject* chosen = nullptr;
      if (result.type == MoveNextResult::Type::Player) {
        chosen = options.policy == BotPolicy::Priority ? SelectByBotPriority(offered) : SelectRandom(offered);
        lastActed[story.currentPlayer() % players] = steps;
      } else {
        chosen = SelectRandom(offered);
      }
      // Read before Select, which may pass the turn to someone else.
      const int player = story.currentPlayer();
      const auto origin = impl.origins.at(chosen);
      ++visits[origin.file][static_cast<size_t>(origin.index)];
      if (chosen->isPlayerInput()) chosenBy[origin.file][static_cast<size_t>(origin.index)] |= 1u << (player % 32);
      entered.insert(origin.file);
      const int sourceIndex = impl.files[origin.file].sourceIndexOfSlot[static_cast<size_t>(origin.index)];
      // Children are ids within one file, so a step into another file is not an edge. Neither is a
      // game's first selection, which has no previous object, nor a step to or from a hole.
      if (previous && previous->file == origin.file && sourceIndex >= 0) {
        const Impl::File& file = impl.files[origin.file];
        const int parent = file.sourceIndexOfSlot[static_cast<size_t>(previous->index)];
        if (parent >= 0) {
          const std::vector<std::string>& children = file.source.objects[static_cast<size_t>(parent)].children;
          const std::string& id = file.source.objects[static_cast<size_t>(sourceIndex)].id;
          // There is no early exit: if a child is listed twice, both of its positions are counted.
          for (size_t c = 0; c < children.size(); ++c) {
            if (children[c] == id) ++taken[origin.file][static_cast<size_t>(parent)][c];
          }
        }
      }
      previous = origin;
      // Keeps the names of the last 64 selections; with 5000 steps those are steps 4936 to 4999.
      // LoopOf can therefore recognise cycles of up to 32 selections.
      if (steps >= options.maxSteps - 64) tail.push_back(impl.Name(chosen));
      // Set before Select, because effects that run during it may reach the observer, which falls
      // back on this pointer.
      impl.selecting = chosen;
      story.Select(chosen);
      ++steps;
    }
    // Still unfinished here means the step limit was reached, and the game is treated as endless.
    if (!finished) {
      const Loop loop = LoopOf(tail);
      // emplace keeps the first cycle seen for a set of objects. If that was "a -> b -> c -> a", a
      // later "a -> c -> b -> a" is counted under it and noted as a variant.
      auto [group, first] = loopGroups.emplace(loop.objects, loop.text);
      ++report.loops[group->second];
      if (!first && loop.text != group->second) loopVariants[group->second].insert(loop.text);
      for (int p = 0; p < players; ++p) {
        // With 5000 steps, a player whose last turn came before step 4936 is listed, and so is one
        // still at -1.
        if (lastActed[static_cast<size_t>(p)] < options.maxSteps - 64) report.starvedPlayers.insert(p);
      }
    }
    // entered is a set, so a file counts once per game however often the game returns to it.
    for (size_t f : entered) ++report.files[impl.files[f].source.file];
    totalSteps += steps;
    report.longest = std::max(report.longest, steps);
    std::error_code ignored;
    // Deleted after each game so that the next one does not start from what this one stored. A
    // failed removal is ignored and does not stop the run.
    std::filesystem::remove_all(story.persistentData().path(), ignored);
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  report.selections = totalSteps;
  // With no runs the average is 0 rather than a division by zero.
  report.average = options.runs ? static_cast<double>(totalSteps) / options.runs : 0;

  for (size_t f = 0; f < impl.files.size(); ++f) {
    const Impl::File& file = impl.files[f];
    // Goes over source objects rather than slots, so holes are not listed as never visited.
    for (const SourceObject& object : file.source.objects) {
      const size_t slot = static_cast<size_t>(object.index);
      if (visits[f][slot] == 0) report.neverVisited.push_back(file.source.file + "#" + object.id);
      if (!object.input) continue;
      for (int p = 0; p < players; ++p) {
        // players is a bit mask: 5 means players 0 and 2, and -1 sets all bits. The test p < 32
        // comes first because shifting a 32-bit value further is undefined.
        if (p < 32 && (static_cast<uint32_t>(object.players) & (1u << p))) {
          ++report.coverage[static_cast<size_t>(p)].first;
          if (chosenBy[f][slot] & (1u << p)) ++report.coverage[static_cast<size_t>(p)].second;
        }
      }
    }
  }
  for (size_t f = 0; f < impl.files.size(); ++f) {
    const StorySource& source = impl.files[f].source;
    // Walks objects and children in the order taken was built in, so o and c address the matching
    // counter.
    for (size_t o = 0; o < source.objects.size(); ++o) {
      for (size_t c = 0; c < source.objects[o].children.size(); ++c)
        report.edges.push_back({source.file, source.objects[o].id, source.objects[o].children[c], taken[f][o][c]});
    }
  }
  report.notes.push_back(
      "scenery, sound, messages, map, checkpoints and achievements need a game scene: "
      "their effects were counted, not played");
  // The group's first cycle is not in the set, so a loop seen in a single order gets no entry
  // here.
  for (const auto& [cycle, variants] : loopVariants) report.loopVariants[cycle] = static_cast<int>(variants.size());
  return report;
}

namespace {

// What a play-test reads texts with: the running story's counters and the cast's character names.
struct Reading {
  // Both members are references, so a Reading must not outlive the Story and the name list it was
  // made from.
  const Story& story;
  const std::vector<std::string>& characters;  // by player, in the story's first language
};

// A stored text as the author wrote it, with each counter's value (or plural form) and each
// player's character name in place: the game's own text resolution needs the engine settings and
// coded words of a resource root, which a play-test has not.
std::string Readable(const std::string& stored, bool dynamic, const Reading& reading) {
  // A text not marked dynamic is returned as stored, even if it contains angle brackets.
  if (!dynamic) return stored;
  // Captures the hash of the placeholder's kind, then its parameters: "<123 2>" gives "123" and
  // "2".
  static const std::regex s_placeholder("< ?(-?[0-9]+) ([^>]*?) ?>");
  // The stored kind is a hash in decimal digits, so the known kinds are hashed and turned into
  // text for comparison.
  static const std::string s_counter = std::to_string(Platform::StringToHash("counter"));
  static const std::string s_name = std::to_string(Platform::StringToHash("name"));
  std::string out;
  auto last = stored.cbegin();
  for (auto it = std::sregex_iterator(stored.begin(), stored.end(), s_placeholder); it != std::sregex_iterator();
       ++it) {
    out.append(last, stored.cbegin() + it->position(0));
    const std::string kind = (*it)[1].str(), parameters = (*it)[2].str();
    if (kind == s_counter) {
      std::istringstream pieces(parameters);
      std::string counter;
      // The first word names the counter and the rest are its plural forms: "apples apple apples"
      // reads counter "apples" with the forms "apple" and "apples".
      pieces >> counter;
      std::vector<std::string> forms;
      for (std::string form; pieces >> form;) forms.push_back(form);
      const int32_t value = reading.story.GetCounterValue(Platform::StringToHash(counter));
      // Falls back to the plain number when PluralForm returns no form.
      out += PluralForm(value, forms).value_or(std::to_string(value));
    } else if (kind == s_name && !parameters.empty() && std::isdigit(static_cast<unsigned char>(parameters[0])) &&
               static_cast<size_t>(std::stoi(parameters)) - 1 < reading.characters.size()) {
      // Texts number players from 1, so "2" reads characters[1]. For "0" the subtraction wraps to
      // a huge size_t, fails the bounds test above and ends in the last branch.
      out += reading.characters[static_cast<size_t>(std::stoi(parameters)) - 1];
    } else {
      // Other kinds, and names without a matching character, are not resolved but rewritten by
      // TextMarkup.
      out += TextMarkup::Decompile(it->str(), true);
    }
    // Moves past the placeholder, so the next append copies just the text between two matches and
    // the final one copies the rest.
    last = stored.cbegin() + it->position(0) + it->length(0);
  }
  out.append(last, stored.cend());
  return out;
}

std::string TextOf(const Punchline& line, const Reading& reading) {
  return Readable(line.GetRawText(), line.hasDynamicText(), reading);
}

// A line without a button text of its own is labelled with its full text.
std::string ButtonOf(const Punchline& line, const Reading& reading) {
  return line.GetRawButtonText() ? Readable(*line.GetRawButtonText(), line.hasDynamicText(), reading)
                                 : TextOf(line, reading);
}

// Gives an empty string for an object that is not a Punchline, which Play uses to leave it out of
// the transcript.
std::string Said(const IFictionObject& object, int player, const Reading& reading) {
  const auto* line = dynamic_cast<const Punchline*>(&object);
  if (!line) return {};
  return (object.isPlayerInput() ? "player " + std::to_string(player) : std::string("story")) + ": " +
         TextOf(*line, reading);
}

// Accepts the id, the full text or the button text, compared exactly. Counters in a text are
// filled in with their present values, so a script must quote the line as it reads at that moment.
bool Matches(const IFictionObject& object, const std::string& id, const std::string& wanted, const Reading& reading) {
  if (id == wanted) return true;
  const auto* line = dynamic_cast<const Punchline*>(&object);
  return line && (TextOf(*line, reading) == wanted || ButtonOf(*line, reading) == wanted);
}

// The character names of the start file's cast (or of a file of its folder), in its first language.
std::vector<std::string> CharacterNames(const std::vector<const StorySource*>& sources, const StorySource& start) {
  // Keeps the slash: "Demo/Chapter1" gives "Demo/". Without a slash, npos + 1 wraps to 0 and the
  // folder is empty.
  const auto folder = [](const std::string& file) { return file.substr(0, file.rfind('/') + 1); };
  // The start file's own cast wins; otherwise the first source in the same folder that has one is
  // used.
  const StorySource* declaring = start.cast ? &start : nullptr;
  for (const StorySource* other : sources) {
    if (!declaring && other->cast && folder(other->file) == folder(start.file)) declaring = other;
  }
  std::vector<std::string> names;
  if (!declaring || start.languages.empty()) return names;
  for (const CastPlayer& player : declaring->cast->players) {
    const std::string* name = player.character.For(start.languages[0]);
    // A missing name is stored as an empty string, so that positions still match player indices.
    names.push_back(name ? *name : std::string());
  }
  return names;
}

}  // namespace

PlayedGame Simulator::Play(const ScriptedGame& game) {
  Impl& impl = *m_impl;
  PlayedGame played;
  if (impl.files.empty()) return played;
  const std::string start = game.startFile.empty() ? impl.files[0].source.file : game.startFile;
  std::error_code noShm;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", noShm)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  const std::filesystem::path scratch = base / ("quillmark-play-test-" + std::to_string(::getpid()));
  PersistentDataFolder::SetRoot(scratch);
  FictionRandom::InitState(game.seed);
  impl.endingLaunched = false;
  impl.origins.clear();
  // The Story belongs to Impl rather than to this call, because the counter function returned at
  // the end reads from it.
  impl.played = std::make_unique<Story>(start, game.maxPunchlines, false, impl);
  Story& story = *impl.played;
  story.SetLoadFilesAsync(false);
  std::vector<const StorySource*> sources;
  for (const Impl::File& file : impl.files) sources.push_back(&file.source);
  const std::vector<std::string> characters = CharacterNames(sources, impl.files[impl.Find(start)].source);
  const Reading reading{story, characters};
  MoveNextRunner runner;
  // Index of the first choice not yet used. It advances on player turns alone; the system's turns
  // consume nothing from the script.
  size_t next = 0;
  for (int steps = 0; steps < game.maxSteps; ++steps) {
    MoveNextResult result;
    runner.Run(story, result);
    const std::vector<IFictionObject*>& offered = *result.result;
    if (offered.empty()) break;
    IFictionObject* chosen = nullptr;
    if (result.type == MoveNextResult::Type::Player) {
      // A player must choose but the script is used up, which is a normal stop and sets no
      // refusal.
      if (next == game.choices.size()) break;
      const std::string& wanted = game.choices[next].wanted;
      for (IFictionObject* object : offered) {
        const std::string name = impl.Name(object);
        // The first match in offer order wins when several lines fit. The id is the part of the
        // name after '#'.
        if (!chosen && Matches(*object, name.substr(name.find('#') + 1), wanted, reading)) chosen = object;
      }
      if (!chosen) {
        // Records which choice failed, then lists what was on offer by id and button text before
        // the game stops.
        played.refused = next;
        for (IFictionObject* object : offered) {
          const std::string name = impl.Name(object);
          const auto* line = dynamic_cast<const Punchline*>(object);
          played.offered.push_back(name.substr(name.find('#') + 1) +
                                   (line ? " (\"" + ButtonOf(*line, reading) + "\")" : ""));
        }
        break;
      }
      ++next;
    } else {
      chosen = SelectRandom(offered);
    }
    const int player = story.currentPlayer();
    impl.selecting = chosen;
    // Taken before Select, so the line shows the counters as they stood before its own effects,
    // and the player whose turn it was.
    if (std::string line = Said(*chosen, player, reading); !line.empty()) played.transcript.push_back(line);
    story.Select(chosen);
    // Keeps the first ending launched, where Run counts the last.
    if (impl.endingLaunched && !played.ending) played.ending = impl.endingWhere;
  }
  // A choice the game never came to: it ended, or stopped, before the script did.
  if (!played.refused && next < game.choices.size()) played.refused = next;
  played.currentFile = story.file();
  played.activeTags = story.tags().activeTags();
  // Captures the Story by reference, so it also stops being valid when the Simulator is destroyed.
  played.counter = [&story](int32_t hash) { return story.GetCounterValue(hash); };
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return played;
}

std::string SimulationReport::ToText() const {
  std::ostringstream out;
  out << std::fixed << std::setprecision(1);
  out << "Simulated " << runs << " game(s), " << selections << " selection(s)\n";
  out << "Game length: average " << average << ", longest " << longest << " selection(s)\n";
  out << "Endings reached:\n";
  if (endings.empty()) out << "  (none)\n";
  for (const auto& [where, count] : endings) {
    // Share of all games: 250 of 1000 prints 25.0%.
    out << "  " << where << ": " << count << " (" << (runs ? 100.0 * count / runs : 0.0) << "%)\n";
  }
  out << "Story files entered:\n";
  for (const auto& [file, count] : files) out << "  " << file << ": " << count << " game(s)\n";
  out << "Coverage of input lines per player:\n";
  for (size_t p = 0; p < coverage.size(); ++p) {
    out << "  player " << p << ": " << coverage[p].second << "/" << coverage[p].first << " chosen at least once\n";
  }
  out << "Objects never visited: " << neverVisited.size() << "\n";
  for (const std::string& id : neverVisited) out << "  " << id << "\n";
  out << "Deadlocks (nothing offered, no ending launched): " << stuck.size() << "\n";
  for (const auto& [where, s] : stuck) {
    out << "  after " << s.where << ", player " << s.player << "'s turn: " << s.count << " game(s)\n";
  }
  out << "Loops that never end: " << loops.size() << "\n";
  for (const auto& [cycle, count] : loops) {
    out << "  " << cycle << ": " << count << " game(s)";
    if (auto variants = loopVariants.find(cycle); variants != loopVariants.end()) {
      out << " (with " << variants->second << " other order(s) through the same objects)";
    }
    out << "\n";
  }
  if (!starvedPlayers.empty()) {
    out << "Players who never act again in an endless game:";
    for (int p : starvedPlayers) out << " " << p;
    out << "\n";
  }
  for (const std::string& note : notes) out << "Note: " << note << "\n";
  return out.str();
}

std::string SimulationReport::EdgesText() const {
  std::ostringstream out;
  out << "# choice edges over " << runs << " game(s): file#object -> child = times taken\n";
  for (const Edge& edge : edges)
    out << edge.file << "#" << edge.from << " -> " << edge.to << " = " << edge.taken << "\n";
  return out.str();
}

std::string SimulationReport::NeverTakenText() const {
  std::ostringstream out;
  size_t never = 0;
  // Counted in a pass of its own because the total is printed above the list.
  for (const Edge& edge : edges) never += edge.taken == 0 ? 1 : 0;
  out << "Choice edges never taken: " << never << " of " << edges.size() << "\n";
  for (const Edge& edge : edges) {
    if (edge.taken == 0) out << "  " << edge.file << "#" << edge.from << " -> " << edge.to << "\n";
  }
  return out.str();
}

}  // namespace Quillmark::StoryTool
