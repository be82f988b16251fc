#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class Button;
}  // namespace Platform

namespace Quillmark {

class Kinematic;
class Queue;
class ReadingBack;
class TypingCue;

// The conversation at the player's pace, in the window: at a text speed other than "off" each wait
// for a tap ends by itself once the next line has had the time to be typed (the terminal's real
// time, slower or faster); a tap still hurries it on. The `skip` control runs on to the next
// choice (or the end), tapping through lines, places and cutscenes. While a partner's or the bot's
// line is on its way, the conversation's typing cue shows "<speaker> is typing…". Nothing runs
// while a menu covers the game or a popup asks something.
class AutoContinue final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<AutoContinue>& fields);  // authored fields of templates

  Platform::Ref<Platform::Button> skip;

  // Only a player in the window is paced this way: the terminal keeps its own pace, and unattended
  // runs tap for themselves. The program turns it on for the window; off, the skip control still
  // works and the cue still shows.
  static void SetPacing(bool on) { s_pacing = on; }

  // Runs on to the next choice.
  void Skip() { m_skipping = true; }
  bool skipping() const { return m_skipping; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowCue(const std::string& typist);
  void FollowCutscene();

  static inline bool s_pacing = false;
  bool m_skipping = false;
  // While the queue waits for a tap: the game time at which the wait ends by itself.
  std::optional<double> m_waitEnds;
  std::optional<std::string> m_cueShown;
  Platform::Ref<Queue> m_queue;
  Platform::Ref<Kinematic> m_cutscene;
  Platform::Ref<ReadingBack> m_reading;
  Platform::Ref<TypingCue> m_cue;
  bool m_cueLookedFor = false;
  Platform::ListenerId m_waitListener = 0, m_tapListener = 0;
};

}  // namespace Quillmark
