/*
 * Wraps a headless player and decides when it may act and which frames are written as pictures.
 * Render takes a digest of the interface and notes when it last changed; PollInput uses that to
 * hold the player back until the picture rests, saving it just before the player acts. Changes
 * with no action pending are saved from Render. Both go through Save, which also writes the events
 * gathered since the previous picture to the index.
 */
#include "app/OffscreenFrontend.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/GameSession.h"
#include "engine/presentation/EventNames.h"
#include "flow/popup/Popup.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/render/RenderTree.h"
#include "platform/resources/Assets.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Quillmark::App {

namespace {

// Frames a picture must stay the same before the player acts on it: the slides and fades of a
// new message or of the buttons have ended.
constexpr int kRestFrames = 3;
// The longest the player waits for the picture to rest, and the longest a moving picture (a
// cutscene, say) goes without being written.
constexpr float kLongestWait = 1.5f;

// The result depends on order: the same values mixed in another order give another digest. The
// product wraps at 64 bits.
uint64_t Mix(uint64_t digest, uint64_t value) { return (digest ^ value) * 1099511628211ull; }

// Rounding hides movement below a whole unit: 10.2 and 10.4 both give 10. The signed result keeps
// negative positions valid before the cast to unsigned.
int64_t Whole(float v) { return static_cast<int64_t>(std::lround(v)); }

}  // namespace

OffscreenFrontend::OffscreenFrontend(std::filesystem::path folder, std::unique_ptr<HeadlessFrontend> player)
    : m_folder(std::move(folder)), m_player(std::move(player)) {
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error || !std::filesystem::is_directory(m_folder))
    throw std::runtime_error("--screenshots: cannot make the folder \"" + m_folder.string() + "\"" +
                             (error ? ": " + error.message() : std::string()));
  m_index.open(m_folder / "frames.txt", std::ios::trunc);
  if (!m_index) throw std::runtime_error("--screenshots: cannot write " + (m_folder / "frames.txt").string());
  Platform::WindowDef def;
  def.offscreen = true;
  m_window = std::make_unique<Platform::WindowFrontend>(def);
}

OffscreenFrontend::~OffscreenFrontend() {
  // The listener captures this object, so it must be gone from a session that outlives it.
  if (GameSession* session = GameSession::instance(); session && m_following) session->EventExecuted.Remove(m_listener);
}

// Called on each PollInput because the session may not exist yet; m_following keeps the
// subscription single.
void OffscreenFrontend::Follow() {
  if (m_following) return;
  GameSession* session = GameSession::instance();
  if (!session) return;
  m_listener = session->EventExecuted.Add(
      [this](const QueueObject& evt) { m_events += (m_events.empty() ? "" : " ") + EventNameOf(evt.hash); });
  m_following = true;
}

uint64_t OffscreenFrontend::Picture() {
  uint64_t digest = 1469598103934665603ull;
  for (const Platform::RenderItem& item : Platform::RenderTree::Build()) {
    // Invisible items are left out, so their moves and text changes do not count as a new picture.
    if (item.color.a <= 0) continue;
    if (item.text) digest = Mix(digest, std::hash<std::string>()(item.text->text()));
    if (item.image && item.image->sprite)
      digest = Mix(digest, std::hash<std::string>()(item.image->sprite->file.string()));
    const Platform::Rect& r = item.screenBounds;
    for (const float v : {r.x, r.y, r.width, r.height}) digest = Mix(digest, static_cast<uint64_t>(Whole(v)));
    // Opacity counts in steps of 1/64: 0.5 gives 32, and so does 0.505, so a tiny fade step does
    // not restart the rest.
    digest = Mix(digest, static_cast<uint64_t>(Whole(item.color.a * 64)));
  }
  return digest;
}

// Numbering starts at 0001.png. m_saved takes the digest of the latest Render, and clearing
// m_events ties each event to the first picture after it.
void OffscreenFrontend::Save(const std::string& reason) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", ++m_count);
  m_window->SaveScreenshot(m_folder / name);
  m_index << name << '\t' << reason << '\t' << m_events << '\n';
  // Flushed per picture, so the index keeps its lines even if the run is cut short.
  m_index.flush();
  m_events.clear();
  m_saved = m_current;
  m_lastReason = reason;
  m_savedAt = Platform::Time::time();
}

// The order matters: a shown popup comes before everything, even a finished session. With no
// popup, a missing session counts as "end".
std::string OffscreenFrontend::PendingAction() {
  GameSession* session = GameSession::instance();
  if (const Popup* popup = Popup::TryInstance(); popup && popup->isShown()) return "popup";
  if (!session || session->finished() || !session->failure().empty()) return "end";
  if (session->waitingForTap()) return "tap";
  if (!session->offer().empty()) return "buttons " + std::to_string(session->offer().size());
  return {};
}

// Measured in time, not counted frames: with frames of 0.1 s, a picture that changed at 2.0 s
// rests from about 2.3 s.
bool OffscreenFrontend::Resting() const {
  return Platform::Time::time() - m_restingSince >= kRestFrames * Platform::Time::deltaTime();
}

void OffscreenFrontend::PollInput() {
  Follow();
  const std::string reason = PendingAction();
  const float now = Platform::Time::time();
  if (reason.empty()) {
    m_wantedSince = -1;
    Platform::EventSystem::RunFrame();
    return;
  }
  if (m_wantedSince < 0) m_wantedSince = now;
  // A picture that keeps moving delays the player by 1.5 s at most: an action wanted since 10.0 s
  // goes ahead at 11.5 s. Until then only the event system runs.
  if (!Resting() && now - m_wantedSince < kLongestWait) {
    Platform::EventSystem::RunFrame();
    return;
  }
  // An unchanged picture is written again only when the reason differs from the last one.
  if (m_current != m_saved || m_lastReason != reason) Save(reason);
  m_wantedSince = -1;
  m_player->PollInput();
  // The player's poll may have quit the run, and Render never writes "end", so the closing picture
  // is saved here.
  if (Platform::Application::Current().isQuitting() && reason != "end") Save("end");
}

void OffscreenFrontend::Render() {
  m_current = Picture();
  const float now = Platform::Time::time();
  if (m_current != m_previous) m_restingSince = now;
  m_previous = m_current;
  // A picture the player is about to act on is written with the reason, just before.
  if (m_current == m_saved || !PendingAction().empty()) return;
  // A picture that never rests is still written, once 1.5 s have passed since the last one.
  if (Resting() || now - m_savedAt >= kLongestWait) Save("change");
}

}  // namespace Quillmark::App
