/*
 * Tells whether a saved game still resolves against the compiled story files. Check decodes the
 * save, tests the object indices in it through Gone, and tests its tag and counter hashes through
 * CheckSymbols. Only when all of these resolve does it restore the story in the engine and move it
 * on once, to list what is offered next. The steps share the object lists that Objects caches, and
 * the index locks supply the ids and names for the report.
 */
#include "tools/story/SaveChecker.h"

#include <fstream>
#include <set>

#include "display/MessageDataNrbf.h"
#include "engine/story/PersistentDataFolder.h"
#include "engine/story/Story.h"
#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "platform/Hash.h"
#include "tools/story/CompiledStorySource.h"
#include "tools/story/EffectFields.h"
#include "tools/story/MoveNextRunner.h"

namespace Quillmark::StoryTool {
namespace {

// Throws when the file cannot be opened; Check does not catch this, so it reaches the caller.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the save " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "Demo-Night.bytes" (the story's name for a file's persistent data) -> "Demo/Night".
std::string StoryFileOf(const std::string& dataName) {
  // The suffix is cut only from names longer than its six characters, so a bare ".bytes" stays
  // whole. "Demo-Night.bytes" has 16 characters, of which the first 10 are kept.
  std::string file =
      dataName.substr(0, dataName.size() - (dataName.size() > 6 && dataName.ends_with(".bytes") ? 6 : 0));
  for (char& c : file) {
    if (c == '-') c = '/';
  }
  return file;
}

// The tag and counter hashes an effect names.
class SymbolCollector final : public EffectFieldVisitor {
 public:
  explicit SymbolCollector(std::set<int32_t>& hashes) : m_hashes(hashes) {}
  void Visit(std::string_view name, int32_t& value) override {
    // Integers are told apart by field name alone, as other integer fields hold no hash. An effect
    // field that stores a hash under a new name must be added here, or its symbol counts as
    // unknown.
    if (name == "hash") m_hashes.insert(value);
  }
  void Visit(std::string_view name, std::vector<int32_t>& value) override {
    if (name == "hashedTags" || name == "hashedCounters") m_hashes.insert(value.begin(), value.end());
  }
  void Visit(std::string_view, std::string&) override {}
  void Visit(std::string_view, std::optional<std::string>&) override {}
  void Visit(std::string_view, uint8_t&) override {}
  void Visit(std::string_view, bool&) override {}
  void Visit(std::string_view, float&) override {}
  void Visit(std::string_view, char16_t&) override {}
  void Visit(std::string_view, PlayersMask&) override {}
  void Visit(std::string_view, std::optional<PlayersMask>&) override {}
  void Visit(std::string_view, Effects::MusicMode&) override {}
  void VisitText(std::string_view, Effects::AddNeutralMessage&) override {}

 private:
  std::set<int32_t>& m_hashes;
};

}  // namespace

SaveChecker::SaveChecker(StoryFiles files, std::map<std::string, IndexLock> locks)
    : m_files(std::move(files)), m_locks(std::move(locks)) {}

// Keys each lock by the story file it names, not by its own path. Locks that cannot be read or
// name no file are skipped, and when two name the same file the first one met is kept.
std::map<std::string, IndexLock> SaveChecker::LocksUnder(const std::filesystem::path& folder) {
  std::map<std::string, IndexLock> locks;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lock") continue;
    Diagnostics ignored;
    std::optional<IndexLock> lock = IndexLock::Read(entry.path().string(), ignored);
    if (lock && !lock->file().empty()) locks.emplace(lock->file(), std::move(*lock));
  }
  return locks;
}

// Loads a file on first request and returns null when that fails. The failure is cached too, as an
// empty optional, so a missing file is tried only once. The pointer refers into the cache.
const IStory::ObjectList* SaveChecker::Objects(const std::string& file) const {
  auto found = m_objects.find(file);
  if (found == m_objects.end()) {
    std::optional<IStory::ObjectList> objects;
    try {
      objects = m_files.ReadObjects(file, 0);
    } catch (const std::exception&) {
    }
    found = m_objects.emplace(file, std::move(objects)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// The node left at a removed object's index: no conditions, children or effects.
bool IsInert(const IFictionObject& object) {
  return object.TypeName() == std::string_view("Node") && object.children().empty() && object.hashedTags().empty() &&
         object.counters().empty() && object.effects().empty();
}

// Returns why an index no longer resolves, or an empty string when it does. The file and range
// tests come first because the last test indexes the list.
std::string SaveChecker::Gone(const std::string& file, int index) const {
  const IStory::ObjectList* objects = Objects(file);
  if (!objects) return "the story file " + file + " no longer exists";
  // A file with 5 objects accepts indices 0 to 4.
  if (index < 0 || static_cast<size_t>(index) >= objects->size())
    return "object " + std::to_string(index) + " of " + file + " no longer exists (the file has " +
           std::to_string(objects->size()) + ")";
  auto lock = m_locks.find(file);
  if (lock != m_locks.end() && lock->second.IsRemoved(index)) {
    const std::string id = lock->second.IdAt(index);
    return id.empty() ? "object " + std::to_string(index) + " of " + file + " was removed"
                      : "object '" + id + "' (" + std::to_string(index) + ") of " + file + " was removed";
  }
  // Consulted only without a lock: an empty node may also be a live object, and a lock settles
  // which it is.
  if (lock == m_locks.end() && IsInert(*(*objects)[static_cast<size_t>(index)]))
    return "object " + std::to_string(index) + " of " + file +
           " was removed (its index holds the inert node left for a removed object; --locks names it)";
  return {};
}

// Gives "7 (door)" for a live object with the id door, "7 ('door', removed)" for a removed one,
// and plain "7" when no lock or id is known.
std::string SaveChecker::Describe(const std::string& file, int index) const {
  std::string text = std::to_string(index);
  auto lock = m_locks.find(file);
  if (lock != m_locks.end()) {
    const std::string id = lock->second.IdAt(index);
    if (!id.empty()) text += lock->second.IsRemoved(index) ? " ('" + id + "', removed)" : " (" + id + ")";
  }
  return text;
}

// A hash cannot be turned back into a name, so the names in the locks are hashed until one
// matches. With no match the number itself is shown, as in "#123".
std::string SaveChecker::SymbolName(int32_t hash) const {
  for (const auto& [file, lock] : m_locks) {
    for (const std::string& name : lock.names()) {
      if (Platform::StringToHash(name) == hash) return "'" + name + "'";
    }
  }
  return "#" + std::to_string(hash);
}

// Collects the hashes from all files, not just the current one, because files that switch to each
// other share tags and counters. Files that fail to load contribute nothing.
void SaveChecker::CheckSymbols(const StoryRecord& record, Result& result) const {
  std::set<int32_t> known;
  for (const std::string& file : m_files.AllFiles()) {
    const IStory::ObjectList* objects = Objects(file);
    if (!objects) continue;
    for (const auto& object : *objects) {
      for (const Tag& tag : object->hashedTags()) known.insert(tag.hash);
      for (const Counter& counter : object->counters()) known.insert(counter.hash);
      // Writes straight into the known set, so a symbol that only an effect names counts as much
      // as one in a condition.
      SymbolCollector collector(known);
      for (const auto& effect : object->effects()) {
        if (effect) EffectFields::Visit(*effect, collector);
      }
    }
  }
  auto check = [&](const char* what, int32_t hash) {
    if (known.count(hash)) return;
    // A leftover symbol also keeps Check from going on to the engine restore.
    result.resolves = false;
    result.lines.push_back(std::string(what) + " " + SymbolName(hash) +
                           " of the save is named by no story file any more (renamed or removed: the resumed "
                           "game would carry it along unused)");
  };
  for (const auto& [hash, players] : record.tags.activeTags()) check("tag", hash);
  for (const auto& [hash, players] : record.tags.banTags()) check("banned tag", hash);
  for (const auto& [hash, counter] : record.counters.counters()) check("counter", hash);
}

// Gathers as many problems as it can instead of stopping at the first. The resolves flag is only
// ever cleared along the way, never set again. Errors from reading or decoding the save are thrown
// to the caller, not reported as lines.
SaveChecker::Result SaveChecker::Check(const std::filesystem::path& save) const {
  Result result;
  auto fail = [&result](std::string line) {
    result.resolves = false;
    result.lines.push_back(std::move(line));
  };
  const Nrbf::Hashtable table = Nrbf::DecodeGameData(Nrbf::UnwrapGameData(ReadBytes(save)));
  // Tested before any lookup, since a wrong root would otherwise look like a story file that has
  // disappeared.
  if (!std::filesystem::is_directory(m_files.root() / "Files")) {
    fail("the resource root '" + m_files.root().string() +
         "' holds no Files folder of story files: is --root the folder the stories were compiled into?");
    return result;
  }
  // Both pointers refer into the table, which must stay alive until the checks are done.
  const Nrbf::Value* gameData = nullptr;
  const Nrbf::Value* messages = nullptr;
  for (const auto& entry : table.entries()) {
    if (entry.key.IsString() && entry.key.AsString() == "GameData") gameData = &entry.value;
    if (entry.key.IsString() && entry.key.AsString() == "Messages") messages = &entry.value;
  }
  // Not a failure: the result keeps its resolves flag.
  if (!gameData) {
    result.lines.push_back("the save holds no game yet (no \"GameData\"): nothing to resolve");
    return result;
  }
  const Nrbf::ClassObject& storyData = gameData->AsClass();
  const StoryRecord record = StoryNrbf::ToStoryRecord(storyData.Get("story"));
  const int32_t last = *storyData.Get("lastPunchlineIdx").Get<int32_t>();

  const IStory::ObjectList* objects = Objects(record.file);
  if (!objects) {
    fail("no longer exists: the story file " + record.file + " the save stands in (" +
         m_files.ObjectsPath(record.file, 0).string() + ")");
    return result;
  }
  result.lines.push_back("story file " + record.file + ": " + std::to_string(objects->size()) + " objects");
  for (const auto& [what, index] : {std::pair<const char*, int32_t>{"current object", record.current},
                                    std::pair<const char*, int32_t>{"object being selected", last}}) {
    // A negative index is taken as no object; Gone would report it as out of range.
    if (index < 0) continue;
    if (std::string gone = Gone(record.file, index); !gone.empty()) {
      fail(std::string(what) + ": " + gone);
    } else {
      result.lines.push_back(std::string(what) + ": " + Describe(record.file, index));
    }
  }
  if (messages && !messages->IsNull()) {
    size_t shown = 0;
    for (const MessageData& message : MessageDataNrbf::ToMessages(*messages)) {
      const PunchlineText& text = message.data;
      // Pictures and messages with a negative id do not come from a story object. The others are
      // looked up in their own file, which may differ from the one the save stands in.
      if (text.type == PunchlineText::PictureType || text.id < 0) continue;
      ++shown;
      if (std::string gone = Gone(text.file, text.id); !gone.empty()) fail("shown in the conversation: " + gone);
    }
    result.lines.push_back("conversation: " + std::to_string(shown) + " message(s) from story objects");
  }
  // Keys and values are parallel lists, so the walk ends with the shorter one.
  for (size_t i = 0; i < record.pDataKeys.size() && i < record.pDataValues.size(); ++i) {
    const std::string file = StoryFileOf(record.pDataKeys[i]);
    if (!Objects(file)) {
      fail("no longer exists: the story file " + file + " that the game already visited");
      continue;
    }
    const auto& used = record.pDataValues[i];
    for (size_t index = 0; index < used.size(); ++index) {
      // Only set flags need their object. With 12 flags and 10 objects, the save fails only if
      // flag 10 or 11 is set.
      if (!used[index].used) continue;
      if (std::string gone = Gone(file, static_cast<int>(index)); !gone.empty()) fail("already chosen: " + gone);
    }
    result.lines.push_back("used flags of " + file + ": " + std::to_string(used.size()) + " objects");
  }
  CheckSymbols(record, result);
  // Restoring makes sense only once the indices are known to resolve.
  if (!result.resolves) return result;

  // The real test: the engine restores the story and offers what comes next.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("quillmark-check-save-" + std::to_string(std::hash<std::string>()(save.string())));
  // Set before the story is built, so that persistent data it writes goes to the scratch folder.
  PersistentDataFolder::SetRoot(scratch);
  try {
    CompiledStorySource source(m_files);
    Story story(record, source);
    // MoveNextRunner throws if the move-next has to wait, as it would for an asynchronous load.
    story.SetLoadFilesAsync(false);
    // A negative index passed the checks above, so it is filtered here and nothing is selected.
    if (last >= 0 && static_cast<size_t>(last) < story.fictionObjects().size()) {
      story.Select(story.fictionObjects()[static_cast<size_t>(last)].get());
    }
    MoveNextResult next;
    MoveNextRunner().Run(story, next);
    // Run throws rather than return without a result, hence no test before the dereference.
    for (IFictionObject* object : *next.result) {
      const int index = object->GetIdx();
      // Uses the story's file after the move, since the move may have switched files and the
      // indices belong to the new one.
      result.offered.push_back(Describe(story.file(), index));
    }
    result.lines.push_back("resumes: " + std::to_string(result.offered.size()) + " object(s) offered next");
  } catch (const std::exception& fault) {
    fail(std::string("the engine cannot restore the story: ") + fault.what());
  }
  std::error_code ignored;
  // The story and its source are already destroyed here, as they live inside the try block. The
  // error code overload keeps a failed cleanup from replacing the result with an exception.
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

}  // namespace Quillmark::StoryTool
