#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
class ScrollRect;
}  // namespace Platform

namespace Quillmark {
class Kinematic;
class Queue;
class UIManager;
}  // namespace Quillmark

namespace Quillmark::App {

class GameSession;

// Where an offline game was left, so that continuing it shows the screen that was left. A game is
// saved at each of the player's turns; what was shown after that turn (lines, pictures, a change
// of place, a cutscene, the end) is played again when the game is continued. The point is how many
// messages the conversation held and how many taps followed the last of them; it is written beside
// the save when the game scene ends ("offline.resume", with a digest of the save it belongs to),
// and on continue the game is fast-forwarded, tapping for the player and drawing nothing, until it
// stands there again. A point that belongs to another save (a newer turn, another game) is ignored,
// and the game is continued as the save alone allows; but a finished game, whose saved turn ends
// the story, is always fast-forwarded to its end, point or none.
class ResumePoint {
 public:
  struct Point {
    int64_t messages = 0;
    int64_t taps = 0;
    // How far up into the history the conversation was scrolled (0: the newest messages).
    float scrolledUp = 0;
  };

  static constexpr const char* s_fileName = "offline.resume";

  ResumePoint() = default;
  ~ResumePoint();
  ResumePoint(const ResumePoint&) = delete;
  ResumePoint& operator=(const ResumePoint&) = delete;

  // Once per frame from the session: follows the conversation and the taps, starts the catching
  // up when a restored game opens, and taps for the player while it runs.
  void Update(GameSession& session);
  // The game scene ends: writes where the game stands, beside the save it belongs to.
  void Write() const;
  // The game is being fast-forwarded to where it was left: nothing is drawn and nobody taps.
  bool catchingUp() const { return m_catchingUp; }
  Point now() const;

  // The point saved for the save file's current content; nothing when there is none or it belongs
  // to another save. The file's text is "quillmark resume 1", then "save", "messages" and "taps"
  // lines, and a "scrolled" line (a point without one stands at the newest messages).
  static std::optional<Point> Read(const std::filesystem::path& folder);

 private:
  void Follow();
  void Begin();
  void Start(Point target);
  void CatchUpOnTheEnd(GameSession& session);
  void CatchUp(GameSession& session);
  void Finish();

  Platform::Ref<Queue> m_queue;
  Platform::Ref<UIManager> m_display;
  Platform::Ref<Kinematic> m_cutscene;
  Platform::Ref<Platform::ScrollRect> m_conversation;
  Platform::ListenerId m_queueListener = 0, m_displayListener = 0, m_cutsceneListener = 0;
  int64_t m_messages = 0;
  int64_t m_taps = 0;
  float m_scrolledUp = 0;
  bool m_begun = false;
  // Only offline games started or continued from the offline save are written.
  bool m_offline = false;
  bool m_catchingUp = false;
  // A game continued from the save, which may turn out to be finished.
  bool m_continued = false;
  std::optional<Point> m_target;
  // The target is the end of the story rather than a point.
  bool m_toTheEnd = false;
  // A new game: the digest of the game set aside for it. Until the new game has a save of its own,
  // the save file is that game's (brought back when the new game ends), and so is its point.
  std::optional<std::string> m_setAside;
  double m_catchUpStarted = 0;
  // Game time at which the catching up reached the point; it goes on a moment so that the last
  // animations come to rest before the first picture is drawn.
  std::optional<double> m_reachedAt;
};

}  // namespace Quillmark::App
