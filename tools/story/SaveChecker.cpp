#include "tools/story/SaveChecker.h"

#include <fstream>

#include "engine/story/PersistentDataFolder.h"
#include "engine/story/Story.h"
#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "tools/story/CompiledStorySource.h"
#include "tools/story/MoveNextRunner.h"

namespace Quillmark::StoryTool {
namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the save " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "Demo-Night.bytes" (the story's name for a file's persistent data) -> "Demo/Night".
std::string StoryFileOf(const std::string& dataName) {
  std::string file =
      dataName.substr(0, dataName.size() - (dataName.size() > 6 && dataName.ends_with(".bytes") ? 6 : 0));
  for (char& c : file) {
    if (c == '-') c = '/';
  }
  return file;
}

}  // namespace

SaveChecker::SaveChecker(StoryFiles files, std::map<std::string, IndexLock> locks)
    : m_files(std::move(files)), m_locks(std::move(locks)) {}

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

bool SaveChecker::Removed(const std::string& file, int index) const {
  auto lock = m_locks.find(file);
  if (lock == m_locks.end()) return false;
  const auto& ids = lock->second.ids();
  return index >= 0 && static_cast<size_t>(index) < ids.size() && ids[static_cast<size_t>(index)].empty();
}

std::string SaveChecker::Describe(const std::string& file, int index) const {
  std::string text = std::to_string(index);
  auto lock = m_locks.find(file);
  if (lock != m_locks.end() && index >= 0 && static_cast<size_t>(index) < lock->second.ids().size()) {
    const std::string& id = lock->second.ids()[static_cast<size_t>(index)];
    text += id.empty() ? " (removed)" : " (" + id + ")";
  }
  return text;
}

SaveChecker::Result SaveChecker::Check(const std::filesystem::path& save) const {
  Result result;
  auto fail = [&result](std::string line) {
    result.resolves = false;
    result.lines.push_back("no longer exists: " + std::move(line));
  };
  const Nrbf::Hashtable table = Nrbf::DecodeGameData(Nrbf::UnwrapGameData(ReadBytes(save)));
  const Nrbf::Value* gameData = nullptr;
  for (const auto& entry : table.entries()) {
    if (entry.key.IsString() && entry.key.AsString() == "GameData") gameData = &entry.value;
  }
  if (!gameData) {
    result.lines.push_back("the save holds no game yet (no \"GameData\"): nothing to resolve");
    return result;
  }
  const Nrbf::ClassObject& storyData = gameData->AsClass();
  const StoryRecord record = StoryNrbf::ToStoryRecord(storyData.Get("story"));
  const int32_t last = *storyData.Get("lastPunchlineIdx").Get<int32_t>();

  size_t objectCount = 0;
  try {
    objectCount = m_files.ReadObjects(record.file, 0).size();
    result.lines.push_back("story file " + record.file + ": " + std::to_string(objectCount) + " objects");
  } catch (const std::exception& fault) {
    fail("the story file " + record.file + " (" + fault.what() + ")");
    return result;
  }
  for (const auto& [what, index] : {std::pair<const char*, int32_t>{"current object", record.current},
                                    std::pair<const char*, int32_t>{"object being selected", last}}) {
    if (index < 0) continue;
    if (static_cast<size_t>(index) >= objectCount) {
      fail(std::string(what) + " " + std::to_string(index) + " of " + record.file + " (the file has " +
           std::to_string(objectCount) + ")");
    } else if (Removed(record.file, index)) {
      fail(std::string(what) + " " + Describe(record.file, index) + " of " + record.file);
    } else {
      result.lines.push_back(std::string(what) + ": " + Describe(record.file, index));
    }
  }
  for (size_t i = 0; i < record.pDataKeys.size() && i < record.pDataValues.size(); ++i) {
    const std::string file = StoryFileOf(record.pDataKeys[i]);
    size_t count = 0;
    try {
      count = m_files.ReadObjects(file, 0).size();
    } catch (const std::exception&) {
      fail("the story file " + file + " that the game already visited");
      continue;
    }
    const auto& used = record.pDataValues[i];
    for (size_t index = 0; index < used.size(); ++index) {
      if (!used[index].used) continue;
      if (index >= count || Removed(file, static_cast<int>(index))) {
        fail("object " + Describe(file, static_cast<int>(index)) + " of " + file + ", already chosen in this game");
      }
    }
    result.lines.push_back("used flags of " + file + ": " + std::to_string(used.size()) + " objects");
  }
  if (!result.resolves) return result;

  // The real test: the engine restores the story and offers what comes next.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("quillmark-check-save-" + std::to_string(std::hash<std::string>()(save.string())));
  PersistentDataFolder::SetRoot(scratch);
  try {
    CompiledStorySource source(m_files);
    Story story(record, source);
    story.SetLoadFilesAsync(false);
    if (last >= 0 && static_cast<size_t>(last) < story.fictionObjects().size()) {
      story.Select(story.fictionObjects()[static_cast<size_t>(last)].get());
    }
    MoveNextResult next;
    MoveNextRunner().Run(story, next);
    for (IFictionObject* object : *next.result) {
      const int index = object->GetIdx();
      result.offered.push_back(Describe(story.file(), index));
    }
    result.lines.push_back("resumes: " + std::to_string(result.offered.size()) + " object(s) offered next");
  } catch (const std::exception& fault) {
    fail(std::string("a story the engine can restore (") + fault.what() + ")");
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

}  // namespace Quillmark::StoryTool
