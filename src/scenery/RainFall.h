#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
}  // namespace Platform

namespace Quillmark {

class Background;
class Queue;

// The rain over the outdoor places: a sheet of streaks, two screens tall (two copies of a sheet
// `sheet` units high, one above the other), slides down at `speed` units a second and wraps, shown
// while the background is one of `places`. Only a player's window moves it; unattended runs draw it
// still, so that their pictures come to rest and a continued game's first picture is the one left.
// It falls while the game is lively and comes to rest `restAfter` seconds after the last event shown
// or the player's last input: a falling sheet redraws the window at every frame, and a game waiting
// for its player costs next to nothing. It moves in `stepsPerSecond` steps, so that the window is
// drawn again that often rather than at every frame.
class RainFall final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<RainFall>& fields);  // authored fields of templates

  std::vector<std::string> places;
  float speed = 900;
  float sheet = 1280;
  float restAfter = 8;
  float stepsPerSecond = 15;

  static void SetMoving(bool on) { s_moving = on; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline bool s_moving = false;
  Platform::Ref<Background> m_background;
  Platform::Ref<Queue> m_queue;
  Platform::ListenerId m_listener = 0;
  double m_livelyAt = 0;
  double m_fallen = 0;
  double m_sinceStep = 0;
  bool m_shown = true;
};

}  // namespace Quillmark
