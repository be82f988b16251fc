#include "flow/replay/SavePlayer.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/presentation/EventNames.h"
#include "engine/settings/FictionRandom.h"
#include "engine/story/IFictionObject.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Text.h"

namespace Quillmark {

namespace {

// Far more than any game's history; a bigger file is not one.
constexpr size_t kMaxFileSize = 1u << 20;

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  const auto bytes = Platform::AtomicFile::Read(file, kMaxFileSize);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  // Files written with an editor end with a line break.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int32_t ParseInt(std::string_view piece, const std::filesystem::path& file) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
    throw std::runtime_error(file.string() + ": \"" + std::string(piece) + "\" is not a decimal 32-bit integer");
  return value;
}

}  // namespace

void SavePlayer::Fields(Platform::FieldList<SavePlayer>& f) { QM_FIELD(f, countText); }

std::optional<std::vector<int32_t>> SavePlayer::ReadHistory(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text) return std::nullopt;
  std::vector<int32_t> ids;
  if (text->empty()) return ids;
  std::string_view rest = *text;
  for (;;) {
    const size_t separator = rest.find('-');
    ids.push_back(ParseInt(rest.substr(0, separator), file));
    if (separator == std::string_view::npos) return ids;
    rest.remove_prefix(separator + 1);
  }
}

std::optional<int32_t> SavePlayer::ReadSeed(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadText(file);
  if (!text) return std::nullopt;
  return ParseInt(*text, file);
}

void SavePlayer::Awake() {
  try {
    if (auto ids = ReadHistory(Platform::DataFolders::PersistentPath() / s_historyFileName))
      m_ids.assign(ids->begin(), ids->end());
  } catch (const std::exception& e) {
    // Half a history would take the game somewhere the recorded one never went.
    Platform::Log::Error(std::string("Nothing is replayed: ") + e.what(), gameObject().name);
  }
}

void SavePlayer::OnFoundByGameSystem() {
  // The loader has seeded or restored the stream by now: the file overrides both.
  try {
    if (const auto seed = ReadSeed(Platform::DataFolders::PersistentPath() / s_seedFileName))
      FictionRandom::InitState(*seed);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The replay's seed is not used: ") + e.what(), gameObject().name);
  }
}

void SavePlayer::MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) {
  if (m_canceled) {
    m_canceled = false;
    return;
  }
  if (m_ids.empty()) {
    m_lastSelectedIdx = -1;
    return;
  }
  if (!online() || objects.empty()) return;
  if (autoSelect) {
    // The game system selects this one itself; the recording holds it all the same.
    if (objects.front()->isPlayerInput()) ConsumePunchline();
  } else if (isThisPlayerTurn) {
    SelectNextPunchline();
  }
}

void SavePlayer::OnCancelSelect(IFictionObject* obj) {
  // Only the selection this player posted is posted again, not one another participant vetoed.
  if (m_lastSelectedIdx == -1 || !obj || obj->GetIdx() != m_lastSelectedIdx) return;
  m_canceled = true;
  StartTask(PostSelection(m_lastSelectedIdx));
}

int32_t SavePlayer::ConsumePunchline() {
  if (m_ids.empty()) return -1;
  const int32_t index = m_ids.front();
  m_ids.pop_front();
  return index;
}

void SavePlayer::SelectNextPunchline() {
  m_lastSelectedIdx = ConsumePunchline();
  if (m_lastSelectedIdx != -1) StartTask(PostSelection(m_lastSelectedIdx));
}

Platform::Task SavePlayer::PostSelection(int32_t index) {
  // The buttons of this turn are shown by the end of the frame.
  co_await Platform::NextFrame{};
  if (Queue* queue = Queue::instance())
    queue->Post(Events::AutoSelection{index});
  else
    Platform::Log::Warning("The replayed selection " + std::to_string(index) + " is lost: the scene has no queue",
                           gameObject().name);
}

void SavePlayer::Update() {
  Platform::Text* text = countText.Get();
  if (!text) return;
  const bool shown = !m_ids.empty();
  if (shown) text->SetText(std::to_string(m_ids.size()));
  if (text->gameObject().activeSelf() != shown) text->gameObject().SetActive(shown);
}

}  // namespace Quillmark
