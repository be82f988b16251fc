#include "app/ResumePoint.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "app/SavedGame.h"
#include "display/ReadingBack.h"
#include "display/UIManager.h"
#include "engine/system/GameSystem.h"
#include "flow/loader/GameLoader.h"
#include "flow/popup/Popup.h"
#include "flow/queue/Queue.h"
#include "flow/save/OfflineDataManager.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFolders.h"
#include "platform/system/SaveFileError.h"
#include "platform/ui/ScrollRect.h"
#include "scenery/cutscene/Kinematic.h"

namespace Quillmark::App {

namespace {

constexpr const char* s_header = "quillmark resume 1";
// Game time the catching up goes on once the point is reached, so that slides and fades end.
constexpr double kSettleSeconds = 1.5;
// A point that is never reached (a story that plays otherwise now) gives up after this much game time.
constexpr double kLongestCatchUp = 600;

std::filesystem::path SaveFile(const std::filesystem::path& folder) {
  return folder / OfflineDataManager::s_saveFileName;
}

// FNV-1a over the save's bytes: tells the save the point was written for from any other.
std::optional<std::string> Digest(const std::filesystem::path& file) {
  const auto bytes = Platform::AtomicFile::Read(file);
  if (!bytes) return std::nullopt;
  uint64_t digest = 1469598103934665603ull;
  for (const uint8_t byte : *bytes) digest = (digest ^ byte) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return std::string(text);
}

}  // namespace

ResumePoint::~ResumePoint() {
  if (Queue* queue = m_queue.Get()) queue->WaitForInput.Remove(m_queueListener);
  if (UIManager* display = m_display.Get()) display->MessageShown.Remove(m_displayListener);
  if (Kinematic* cutscene = m_cutscene.Get()) cutscene->Tapped.Remove(m_cutsceneListener);
  if (m_catchingUp)
    if (Platform::Application* app = Platform::Application::TryCurrent()) app->SetFastForward(false);
}

std::optional<ResumePoint::Point> ResumePoint::Read(const std::filesystem::path& folder) {
  try {
    const auto bytes = Platform::AtomicFile::Read(folder / s_fileName, 4096);
    const auto save = Digest(SaveFile(folder));
    if (!bytes || !save) return std::nullopt;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string header, word, digest;
    Point point;
    if (!std::getline(in, header) || header != s_header) return std::nullopt;
    if (!(in >> word >> digest) || word != "save" || digest != *save) return std::nullopt;
    if (!(in >> word >> point.messages) || word != "messages" || point.messages < 0) return std::nullopt;
    if (!(in >> word >> point.taps) || word != "taps" || point.taps < 0) return std::nullopt;
    if (float scrolled = 0; in >> word >> scrolled && word == "scrolled" && scrolled > 0) point.scrolledUp = scrolled;
    return point;
  } catch (const Platform::SaveFileError& error) {
    Platform::Log::Warning(std::string("Where the game was left cannot be read: ") + error.what(), "Resume point");
    return std::nullopt;
  }
}

void ResumePoint::Write() const {
  if (!m_begun || !m_offline) return;
  const std::filesystem::path folder = Platform::DataFolders::PersistentPath();
  const std::filesystem::path file = folder / s_fileName;
  try {
    const auto save = Digest(SaveFile(folder));
    if (!save) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      return;
    }
    if (m_setAside && *save == *m_setAside) return;
    // Left while catching up, the game still stands where it was left before.
    const Point point = m_catchingUp && m_target && !m_toTheEnd ? *m_target : now();
    const std::string text = std::string(s_header) + "\nsave " + *save + "\nmessages " +
                             std::to_string(point.messages) + "\ntaps " + std::to_string(point.taps) + "\nscrolled " +
                             std::to_string(static_cast<int64_t>(point.scrolledUp)) + "\n";
    Platform::AtomicFile::Write(file, std::vector<uint8_t>(text.begin(), text.end()));
  } catch (const std::exception& error) {
    Platform::Log::Warning(std::string("Where the game was left is not kept: ") + error.what(), "Resume point");
  }
}

ResumePoint::Point ResumePoint::now() const { return {m_messages, m_taps, m_scrolledUp}; }

void ResumePoint::Follow() {
  if (!m_queue) {
    if (Queue* queue = Queue::instance()) {
      m_queue = queue;
      m_queueListener = queue->WaitForInput.Add([this](bool waiting) {
        if (!waiting) ++m_taps;
      });
    }
  }
  // The frontends follow whichever scene shows: a menu has no display to remember a place in.
  if (!m_display) {
    if (UIManager* display = Platform::FindObjectOfType<UIManager>(true)) {
      m_display = display;
      m_displayListener = display->MessageShown.Add([this](const MessageData&) {
        ++m_messages;
        m_taps = 0;
      });
    }
  }
  // The conversation's scroll view; its content rests at its origin with the newest messages shown,
  // and moves down as the player reads back.
  if (!m_conversation)
    if (const ReadingBack* reading = Platform::FindObjectOfType<ReadingBack>(true)) m_conversation = reading->scroll;
  // A cutscene holds the queue while it plays: it is looked for then, not at every frame.
  const Queue* queue = m_queue.Get();
  if (!m_cutscene && queue && queue->pause()) {
    if (Kinematic* cutscene = Platform::FindObjectOfType<Kinematic>(true)) {
      m_cutscene = cutscene;
      m_cutsceneListener = cutscene->Tapped.Add([this] { ++m_taps; });
    }
  }
}

void ResumePoint::Update(GameSession& session) {
  Follow();
  if (!m_begun) Begin();
  CatchUpOnTheEnd(session);
  if (m_catchingUp) {
    CatchUp(session);
    return;
  }
  // Read each frame: when the scene ends, the conversation may be gone before the point is written.
  const Platform::ScrollRect* scroll = m_conversation.Get();
  if (const Platform::RectTransform* content = scroll ? scroll->content.Get() : nullptr)
    m_scrolledUp = std::max(0.0f, -content->anchoredPosition().y);
}

void ResumePoint::Begin() {
  const GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  const GameSystem* game = Platform::FindObjectOfType<GameSystem>();
  if (!loader || !game || loader->resume() == GameLoader::Resume::Pending) return;
  m_begun = true;
  const GameLoader::Resume resume = loader->resume();
  if (resume == GameLoader::Resume::Failed || resume == GameLoader::Resume::StoryChanged) return;
  m_offline = !game->online();
  if (const UIManager* display = m_display.Get())
    m_messages += static_cast<int64_t>(display->restoredConversation().size());
  if (!m_offline) return;
  if (resume == GameLoader::Resume::NewGame) {
    m_setAside = Digest(SavedGame::BackupPath());
    return;
  }
  m_continued = true;
  if (const auto point = Read(Platform::DataFolders::PersistentPath())) Start(*point);
}

void ResumePoint::Start(Point target) {
  m_target = target;
  m_catchingUp = true;
  m_catchUpStarted = Platform::Time::time();
  Platform::Application::Current().SetFastForward(true);
}

// Without its point (none kept, or one of another save), a finished game would play its last turn
// again at the player's pace before its end: the end it was left on is shown at once instead.
void ResumePoint::CatchUpOnTheEnd(GameSession& session) {
  if (!m_continued || m_catchingUp || m_target || !session.endsWithTheTurnItOpenedOn()) return;
  m_toTheEnd = true;
  Start({});
}

void ResumePoint::CatchUp(GameSession& session) {
  const double time = Platform::Time::time();
  const Popup* popup = Popup::TryInstance();
  if ((popup && popup->isShown()) || !session.question().empty() || !session.failure().empty() ||
      time - m_catchUpStarted > kLongestCatchUp)
    return Finish();
  if (m_reachedAt) {
    if (time - *m_reachedAt >= kSettleSeconds) Finish();
    return;
  }
  const Point& target = *m_target;
  const bool waiting = session.tapAwaited();
  const bool atRest = waiting || session.finished() || !session.offer().empty();
  const bool there = m_toTheEnd
                         ? session.finished()
                         : m_messages > target.messages || (m_messages == target.messages && m_taps >= target.taps);
  if (there && atRest) {
    m_reachedAt = time;
  } else if (waiting) {
    session.Tap();
  }
}

void ResumePoint::Finish() {
  m_catchingUp = false;
  m_reachedAt.reset();
  Platform::Application::Current().SetFastForward(false);
  // The history stands where the player was reading it.
  Platform::ScrollRect* scroll = m_conversation.Get();
  Platform::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
  const auto* view = scroll ? scroll->GetComponent<Platform::RectTransform>() : nullptr;
  if (content && view && m_target && m_target->scrolledUp > 0) {
    const float hidden = std::max(0.0f, content->rect().height - view->rect().height);
    content->SetAnchoredPosition({content->anchoredPosition().x, -std::min(m_target->scrolledUp, hidden)});
  }
}

}  // namespace Quillmark::App
