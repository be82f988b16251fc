#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class Animator;
class Button;
}  // namespace Platform

namespace Quillmark {

class FXManager;
class KinematicText;
class Story;
class StoryFileSource;

// The root of a cutscene template, beside its Animator: plays the animation together with the
// subtitles of a small story of its own. The animation stops at its marks ("Pause" events) until
// the subtitles reach a line tagged with that mark's number; a line tagged with the next mark's
// number waits for the animation to get there. The player's tap advances the subtitles. Once the
// subtitles are over and the animation has played 90 % of its state, OnComplete is raised once.
class Kinematic : public Platform::Component {
 public:
  Kinematic();
  ~Kinematic() override;

  static void Fields(Platform::FieldList<Kinematic>& fields);  // authored fields of templates
  // Makes "Pause" and "PlaySound" callable by cutscene animations.
  static void RegisterAnimationEvents();

  Platform::EventList<> OnComplete;
  // Raised when a tap moves the subtitles on (not for taps while nothing waits for one).
  Platform::EventList<> Tapped;

  // Loads the subtitle story `file` (one object per turn) for the local player and shows its first
  // line; a story that cannot be loaded leaves the cutscene without subtitles.
  void Play(const std::string& file, int32_t player);
  void Play(const std::string& file, int32_t player, StoryFileSource& source);
  // The player's tap.
  void OnClick();
  // An animation mark.
  void Pause();
  // A sound point: the sound under the engine setting "Sounds Folder", through the scene's
  // sound manager when there is one.
  void PlaySound(const std::string& clip);

  int32_t part() const { return m_part; }
  bool waiting() const { return m_wait; }
  bool complete() const { return m_complete; }
  // A subtitle is up and the next one comes with the player's tap.
  bool waitingForTap() const { return m_playing && !m_complete && !m_wait; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void MoveNext();
  bool AnimatorPaused() const;

  Platform::Ref<Platform::Button> m_button;
  std::unique_ptr<Story> m_story;
  Platform::Ref<KinematicText> m_text;
  Platform::Ref<Platform::Animator> m_animator;
  Platform::Ref<FXManager> m_fx;
  int32_t m_player = 0;
  int32_t m_part = 0;
  bool m_wait = false;
  bool m_complete = false;
  bool m_ended = false;
  bool m_playing = false;
  Platform::ListenerId m_clickListener = 0;
};

}  // namespace Quillmark
