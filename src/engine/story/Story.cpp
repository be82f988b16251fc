/*
 * Runs a story in turns over an array of objects. MoveNext carries out a file switch waiting in
 * m_param, then Offer gathers, filters, orders and cuts the candidates; Select makes one object
 * current and plays its effects. Those effects can change tags, counters, the queue or the file,
 * and so what the next Offer finds. A switch retires the old array instead of freeing it, because
 * the current object may live there; a later Select frees it. Used flags pass through
 * m_persistentData at a switch, so a file entered again remembers them.
 */
#include "engine/story/Story.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <unordered_set>

#include "engine/effects/Effect.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/settings/QuillmarkLogger.h"
#include "engine/texts/StoryCast.h"
#include "platform/Hash.h"
#include "platform/Log.h"

namespace Quillmark {

namespace {

// A random (version 4) GUID in its 36-character lowercase text form.
std::string NewGuid() {
  std::random_device device;
  uint8_t bytes[16];
  for (size_t i = 0; i < sizeof bytes; i += 4) {
    // One call yields 32 bits, so four calls fill the 16 bytes.
    const uint32_t word = device();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  // The high half of byte 6 holds the version and the top two bits of byte 8 the variant: 0xFF
  // becomes 0x4F in the first and 0xBF in the second.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string text;
  char hex[3];
  for (size_t i = 0; i < sizeof bytes; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
  }
  return text;
}

std::mt19937 ClockSeededGenerator() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // The clock is mixed in because the standard lets random_device be deterministic; the seed then
  // still varies between runs.
  return std::mt19937(static_cast<uint32_t>(ticks) ^ std::random_device{}());
}

// The persistent-data name of a story file: its path with every "/" and "\" made "-".
std::string FileNameOf(std::string path) {
  std::replace(path.begin(), path.end(), '/', '-');
  std::replace(path.begin(), path.end(), '\\', '-');
  return path;
}

}  // namespace

Story::Story(const std::string& file, uint32_t maxPunchlines) : Story(file, maxPunchlines, true) {}

Story::Story(const std::string& file, uint32_t maxPunchlines, bool randomizeAnswers, StoryFileSource& source)
    : m_source(&source), m_startHash(Platform::StringToHash("Start")), m_startHashArray{m_startHash} {
  // m_guid is still empty during this call, so SaveFictionData and LoadFictionData return without
  // touching a folder. A new story has no used flags to bring back.
  Initialize(file);
  m_guid = NewGuid();
  m_persistentData = PersistentDataFolder(m_guid);
  m_randomize = randomizeAnswers;
  m_maxPunchlines = maxPunchlines;
}

Story::Story(const StoryRecord& record, StoryFileSource& source)
    : m_source(&source),
      m_guid(NewGuid()),
      m_persistentData(m_guid),
      m_startHash(Platform::StringToHash("Start")),
      m_startHashArray{m_startHash} {
  m_persistentData.Create();
  // Keys and values are paired by position; surplus entries of the longer list are ignored.
  const size_t entries = std::min(record.pDataKeys.size(), record.pDataValues.size());
  for (size_t i = 0; i < entries; ++i) {
    const std::string& name = record.pDataKeys[i];
    // Names come from a save file: only plain names of this folder are written.
    if (!PersistentDataFolder::IsPlainFileName(name)) {
      Platform::Log::Warning("Skipped the saved persistent data \"" + name + "\": not a plain file name");
      continue;
    }
    m_persistentData.Write(name, record.pDataValues[i]);
  }
  // The saved flags must be in the folder by now, because loading the file ends in
  // LoadFictionData, which reads them. The assignments below must follow this call, since
  // Initialize resets the player, tags, counters and queue.
  Initialize(record.file);
  m_randomize = record.randomize;
  m_playersNumber = record.playersNumber;
  m_playerID = record.playerID;
  m_tags = record.tags;
  m_counters = record.counters;
  // Copies: the record may share its effects with the story it was saved from.
  std::vector<Effects::EffectsQueue::Info> queue;
  for (const auto& info : record.queue) {
    if (!info.effect) continue;
    std::shared_ptr<Effects::Effect> effect = info.effect->Clone();
    // The clone is bound to this story with no owning object, because the one that queued it
    // belongs to the saved story.
    effect->Initialize(this, nullptr, FictionLanguage::index());
    queue.push_back({std::move(effect), info.turnsLeft});
  }
  m_queue = Effects::EffectsQueue(std::move(queue));
  m_maxPunchlines = record.maxPunchlines;
  m_loadFilesAsync = record.loadFilesAsync;
  m_switchPlayerNextTurn = record.switchPlayerNextTurn;
  m_justLoadedNewFile = record.justLoadedFile;
  // A saved -1 fails this test and leaves m_current null, as Initialize set it; Offer then begins
  // at the start objects.
  if (record.current >= 0 && static_cast<size_t>(record.current) < m_fictionObjects.size())
    m_current = m_fictionObjects[static_cast<size_t>(record.current)].get();
}

Story::~Story() = default;

void Story::Log(const std::string& text, std::string_view level) const { QuillmarkLogger::Log("Story", text, level); }

void Story::Initialize(const std::string& file) {
  Log("Start story initialization...", QuillmarkLogger::None);
  m_file = file;
  m_playersNumber = m_source->LoadPlayers(file);
  // The flag m_loadFilesAsync is switched on only after this call, so its value on entry decides
  // how this first load is done.
  LoadFile(file);
  m_current = nullptr;
  m_playerID = 0;
  m_loadFilesAsync = true;
  m_switchPlayerNextTurn = true;
  m_tags = Tags();
  m_counters = Counters();
  m_queue = Effects::EffectsQueue();
  m_rng = ClockSeededGenerator();
  Log("Initialization is done", QuillmarkLogger::OK);
}

void Story::LoadFile(const std::string& file) {
  const FileParameters param{file, FictionLanguage::index()};
  if (QuillmarkLogger::IsVerbose()) {
    Log("Start loading file...", QuillmarkLogger::None);
    Log("File name : " + file, QuillmarkLogger::Strong);
    Log("Language ID : " + std::to_string(param.lang), QuillmarkLogger::Strong);
  }
  // A deferred switch is only noted, with the language of this moment. A second request before the
  // next MoveNext replaces the first.
  if (m_loadFilesAsync) {
    m_param = param;
    return;
  }
  // Must run before the load, while m_fileName and m_fictionObjects still describe the file being
  // left.
  SaveFictionData();
  Log("Start loading fiction objects", QuillmarkLogger::None);
  // OnFileLoaded takes its path and language from m_param, so it is set for an immediate switch
  // too.
  m_param = param;
  try {
    OnFileLoaded(m_source->LoadObjects(param.path, param.lang));
  } catch (...) {
    // The file still loaded stays in place; a later move-next must not retry the failed switch.
    m_param.reset();
    throw;
  }
  // The people this file names, which the terminal, the window and {name:N} ask for (read here, on
  // the main thread, as the resources must be).
  StoryCast::LoadFor(m_file);
}

// Installs a loaded array for both the immediate and the deferred switch; m_param must be set.
// Empty slots are kept, because object ids are positions in the array.
void Story::OnFileLoaded(ObjectList objects) {
  RetireObjects();
  m_fictionObjects = std::move(objects);
  for (size_t i = 0; i < m_fictionObjects.size(); ++i) {
    if (!m_fictionObjects[i]) continue;
    m_fictionObjects[i]->Initialize(this, m_param->lang);
    m_fictionObjects[i]->BindIndex(static_cast<int32_t>(i));
  }
  m_justLoadedNewFile = true;
  if (QuillmarkLogger::IsVerbose()) {
    Log("Fiction objects have been loaded", QuillmarkLogger::OK);
    Log("Objects count : " + std::to_string(m_fictionObjects.size()), QuillmarkLogger::Strong);
  }
  m_file = m_param->path;
  // LoadFictionData builds its file name from m_fileName, so this must be updated first, and the
  // objects must already be in place to receive their flags.
  m_fileName = FileNameOf(m_file);
  LoadFictionData();
  // Clearing m_param comes last: MoveNext reads a value still present as a failed switch.
  m_param.reset();
}

void Story::RetireObjects() {
  // Moving the list leaves the objects at their addresses, so m_current and pointers already
  // offered remain valid.
  if (!m_fictionObjects.empty()) m_retiredObjects.push_back(std::move(m_fictionObjects));
  m_fictionObjects.clear();
}

// Frees the retired arrays except one that holds m_current, so Select calls it only after setting
// the new current object. The queue drops its owner pointers before the arrays are erased, or they
// would dangle.
void Story::ReleaseRetiredObjects() {
  if (m_retiredObjects.empty()) return;
  const auto holdsCurrent = [this](const ObjectList& list) {
    return std::any_of(list.begin(), list.end(), [this](const auto& obj) { return obj.get() == m_current; });
  };
  std::unordered_set<const IFictionObject*> released;
  for (const auto& list : m_retiredObjects)
    if (!holdsCurrent(list))
      for (const auto& obj : list) released.insert(obj.get());
  // Delayed effects outlive the objects that queued them: they play on without an owner.
  m_queue.ForgetOwners([&](const IFictionObject* owner) { return released.contains(owner); });
  std::erase_if(m_retiredObjects, [&](const ObjectList& list) { return !holdsCurrent(list); });
}

PersistentDataFolder::Container Story::PersistentDataOfObjects() const {
  PersistentDataFolder::Container container;
  container.reserve(m_fictionObjects.size());
  // An empty slot still gets a default record; skipping it would shift the flags of the objects
  // after it when they are read back by index.
  for (const auto& obj : m_fictionObjects) container.push_back(obj ? obj->GetPersistentData() : PersistentData{});
  return container;
}

void Story::SaveFictionData() {
  // With no file name there is no earlier file to save, which is the case for the first load.
  if (m_fileName.empty() || m_guid.empty()) return;
  m_persistentData.Write(m_fileName + ".bytes", PersistentDataOfObjects());
  Log("Saved data of the previous file", QuillmarkLogger::OK);
}

void Story::LoadFictionData() {
  if (m_fileName.empty() || m_guid.empty()) return;
  const auto container = m_persistentData.Read(m_fileName + ".bytes");
  if (!container) return;
  // A shorter container leaves the remaining objects unused; a longer one has entries to spare.
  const size_t count = std::min(container->size(), m_fictionObjects.size());
  for (size_t i = 0; i < count; ++i)
    if (m_fictionObjects[i]) m_fictionObjects[i]->SetPersistentData((*container)[i]);
  Log("Loaded data of the current new file", QuillmarkLogger::Strong);
}

Platform::Task Story::MoveNext(MoveNextResult& result) {
  if (m_param) {
    Log("Start loading fiction objects..", QuillmarkLogger::None);
    // A copy, because OnFileLoaded clears m_param during the load while the path is still needed
    // here.
    const FileParameters param = *m_param;
    std::string failure;
    try {
      // The current file's flags are saved and the new objects installed through these callbacks,
      // so success shows in m_param having been cleared, not in a return value.
      co_await m_source->LoadObjectsAsync(
          param.path, param.lang, [this] { SaveFictionData(); },
          [this](ObjectList objects) { OnFileLoaded(std::move(objects)); });
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (m_param) {
      // The switch failed: the game goes on in the file still loaded.
      Platform::Log::Error("The story file " + param.path +
                           " could not be loaded: " + (failure.empty() ? std::string("unknown error") : failure));
      m_param.reset();
    } else {
      StoryCast::LoadFor(m_file);
    }
  }
  Offer(result);
}

// The order of steps matters: invalid objects go first, masks may then pass the turn, and sorting
// precedes the cut so that the highest priorities survive. Shuffling comes last and changes only
// the order of what is left.
void Story::Offer(MoveNextResult& result) {
  if (QuillmarkLogger::IsVerbose()) {
    Log("Move next...", QuillmarkLogger::None);
    if (m_current)
      Log("Current obj : [" + std::to_string(m_current->GetIdx()) + " - " + std::string(m_current->TypeName()) + "]",
          QuillmarkLogger::Strong);
  }

  std::vector<IFictionObject*> candidates;
  // An object of a file left (its selection switched files, and the next one was vetoed) names
  // children of that file: the new file starts again from its own start objects.
  const bool currentInFile = m_current && m_current->GetIdx() >= 0;
  // The flag is used up here, so a fresh file offers its start objects even if the current object
  // could name children.
  if (!currentInFile || m_justLoadedNewFile) {
    m_justLoadedNewFile = false;
    candidates = GetObjectsWithTag(m_startHash);
  } else {
    candidates.reserve(m_current->children().size());
    for (int32_t child : m_current->children()) {
      if (child < 0 || static_cast<size_t>(child) >= m_fictionObjects.size() || !m_fictionObjects[child]) {
        Platform::Log::Warning("The story file " + m_file + " names a child " + std::to_string(child) +
                               " that it does not hold");
        continue;
      }
      candidates.push_back(m_fictionObjects[static_cast<size_t>(child)].get());
    }
  }

  if (!candidates.empty()) {
    // The start tag is ignored as a condition, since the story need not hold it for a start object
    // to be valid.
    std::erase_if(candidates,
                  [this](const IFictionObject* obj) { return obj->used() || !IsValid(*obj, &m_startHashArray); });
    if (m_playersNumber > 1) ManageMasks(candidates);
    SortByPriority(candidates);
    // A limit of 0 means no limit. With priorities 5, 3, 3, 1 and a limit of 2, the 5 and one 3
    // remain.
    if (m_maxPunchlines != 0 && m_maxPunchlines < candidates.size()) candidates.resize(m_maxPunchlines);
    if (m_randomize) Randomize(candidates);
  }

  if (QuillmarkLogger::IsVerbose())
    Log("Available children : " + std::to_string(candidates.size()), QuillmarkLogger::Strong);
  result.type = GetType(candidates);
  // An empty list is stored too: it means nothing is on offer, while an absent one means the move
  // is unfinished.
  result.result = std::move(candidates);
}

bool Story::IsValid(const IFictionObject& obj, const std::vector<int32_t>* tagsToIgnore) const {
  return m_tags.ContainsAllTags(obj.hashedTags(), m_playerID, tagsToIgnore) && CountersAreOk(obj);
}

bool Story::CountersAreOk(const IFictionObject& obj) const {
  const auto& current = m_counters.counters();
  return std::all_of(obj.counters().begin(), obj.counters().end(), [&](const Counter& condition) {
    // A missing counter fails its condition whatever the comparison, even "= 0". An object without
    // conditions passes.
    const auto found = current.find(condition.hash);
    return found != current.end() && condition.CompareTo(found->second.value);
  });
}

std::vector<IFictionObject*> Story::GetObjectsWithTag(int32_t tag) const {
  // The searched tag selects the object and so must not also count as a condition the story has to
  // meet.
  const std::vector<int32_t> ignored{tag};
  std::vector<IFictionObject*> tagged;
  for (const auto& obj : m_fictionObjects)
    if (obj && obj->IsTaged(tag) && IsValid(*obj, &ignored)) tagged.push_back(obj.get());
  return tagged;
}

void Story::ManageMasks(std::vector<IFictionObject*>& list) {
  // Only player inputs can be unconcerned, so one system line in the list stops the turn from
  // passing. With three players, turn 0 and a single input of mask 4, the turn passes to 1, then
  // 2, and the input stays.
  const auto notConcerned = [this](const IFictionObject* obj) {
    return obj->isPlayerInput() && !obj->mask().AffectPlayer(m_playerID);
  };
  if (list.empty()) return;
  // At most one full cycle: when no player is concerned the turn comes back where it was and
  // nothing is offered, instead of passing the turn for ever.
  for (int32_t passes = 0; passes < m_playersNumber && std::all_of(list.begin(), list.end(), notConcerned); ++passes)
    PassTurn();
  std::erase_if(list, notConcerned);
}

void Story::PassTurn() {
  // Computed in 32 bits so that 255 + 1 does not wrap before the comparison. With two players, 1
  // gives 2, which goes back to 0.
  const int32_t next = m_playerID + 1;
  m_playerID = next >= m_playersNumber ? 0 : static_cast<uint8_t>(next);
}

void Story::SortByPriority(std::vector<IFictionObject*>& list) {
  if (list.size() < 2) return;
  // The priorities are read once per object, not once per pair the sort compares.
  std::vector<uint8_t>& priorities = m_priorities;
  priorities.clear();
  for (const IFictionObject* obj : list) priorities.push_back(obj->priority());
  // Both lists are swapped together to keep each priority beside its object. Equal priorities may
  // change order: A1, B1, C2 becomes C2, B1, A1.
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i; j < list.size(); ++j)
      if (priorities[j] > priorities[i]) {
        std::swap(list[i], list[j]);
        std::swap(priorities[i], priorities[j]);
      }
}

void Story::Randomize(std::vector<IFictionObject*>& list) {
  if (list.size() < 2) return;
  for (size_t k = list.size(); k-- > 0;) {
    size_t j = 0;
    // Drawing below k means an object never stays put at its own step, so a list of two is always
    // reversed. At k = 0 the range 0 to k - 1 would underflow, hence the fixed j.
    if (k > 0) j = std::uniform_int_distribution<size_t>(0, k - 1)(m_rng);
    std::swap(list[k], list[j]);
  }
}

MoveNextResult::Type Story::GetType(const std::vector<IFictionObject*>& list) {
  using Type = MoveNextResult::Type;
  if (list.empty()) return Type::Empty;
  const auto typeOf = [](const IFictionObject* obj) {
    // Player input is tested first, so a line a player can choose counts as Player although it
    // contains text.
    if (obj->isPlayerInput()) return Type::Player;
    return obj->containsText() ? Type::NonPlayer : Type::System;
  };
  const Type first = typeOf(list.front());
  for (size_t i = 1; i < list.size(); ++i)
    if (typeOf(list[i]) != first) return Type::Mixed;
  return first;
}

void Story::Select(IFictionObject* obj) {
  if (!obj) {
    Platform::Log::Error("Story::Select was given no object: nothing selected");
    return;
  }
  // Selecting the current object again does nothing: its effects do not replay and the turn does
  // not pass.
  if (obj == m_current) return;
  // Cleared before the effects play, because one of them may load a file at once and set it again
  // for the next Offer.
  m_justLoadedNewFile = false;
  obj->Select();
  m_current = obj;
  ReleaseRetiredObjects();
  // Updated before this object's effects play, so an effect they add to the queue is not touched
  // by this update.
  if (obj->isPlayerInput()) m_queue.Update();
  // obj stays alive through a file switch played here: the array left is retired, not freed.
  const auto& effects = obj->effects();
  for (size_t i = 0; i < effects.size(); ++i)
    if (effects[i]) effects[i]->Play();
  if (m_current && m_current->isPlayerInput() && m_playersNumber > 1 && m_switchPlayerNextTurn) PassTurn();
  // Turning the switch off therefore holds for one selection only; this must follow the test
  // above, which reads what the effects set.
  m_switchPlayerNextTurn = true;
  if (QuillmarkLogger::IsVerbose())
    Log("Selected [" + std::to_string(obj->GetIdx()) + " - " + std::string(obj->TypeName()) + "]",
        QuillmarkLogger::None);
}

void Story::AddTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) { m_tags.AddTags(hashes, mask); }

void Story::RemoveTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) { m_tags.RemoveTags(hashes, mask); }

void Story::BanishTags(const std::vector<int32_t>& hashes, const PlayersMask& mask) { m_tags.BanTags(hashes, mask); }

void Story::AddCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t behavior, int32_t min, int32_t max) {
  m_counters.AddCounter(hash, value, valueIsCounter, behavior, min, max);
}

void Story::UpdateCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t operatorToUse) {
  m_counters.UpdateCounter(hash, value, valueIsCounter, operatorToUse);
}

void Story::RemoveCounter(int32_t hash) { m_counters.RemoveCounter(hash); }

void Story::AddEffectToQueue(std::shared_ptr<Effects::Effect> effect) { m_queue.AddEffect(effect); }

int32_t Story::GetCounterValue(int32_t hash) const {
  int32_t value = -1;
  // The returned flag is dropped, so a counter holding -1 reads like a missing one here.
  // CountersAreOk looks in the map itself and can tell them apart.
  m_counters.GetCountervalue(hash, value);
  return value;
}

StoryRecord Story::Save() {
  // The current file's state joins the others in memory: no file is written for a save.
  if (!m_fileName.empty() && !m_guid.empty()) m_persistentData.Keep(m_fileName + ".bytes", PersistentDataOfObjects());
  StoryRecord record;
  // The real path, not the file name turned back: a path holding "-" must restore as itself.
  record.file = m_file;
  record.randomize = m_randomize;
  record.playersNumber = m_playersNumber;
  record.playerID = m_playerID;
  record.tags = m_tags;
  record.counters = m_counters;
  record.queue = m_queue.infos();
  record.maxPunchlines = m_maxPunchlines;
  record.loadFilesAsync = m_loadFilesAsync;
  record.switchPlayerNextTurn = m_switchPlayerNextTurn;
  record.justLoadedFile = m_justLoadedNewFile;
  // ReadAll comes after Keep, so the current file's newest flags are among these entries.
  for (auto& [name, container] : m_persistentData.ReadAll()) {
    record.pDataKeys.push_back(name);
    record.pDataValues.push_back(std::move(container));
  }
  // GetIdx gives -1 for an object of a retired array, so a story saved just after a switch
  // restores with no current object.
  record.current = m_current ? m_current->GetIdx() : -1;
  return record;
}

}  // namespace Quillmark
