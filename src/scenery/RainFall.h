#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
}  // namespace Platform

namespace Quillmark {

class Background;

// The rain over the outdoor places: a sheet of streaks, two screens tall (two copies of a sheet
// `sheet` units high, one above the other), slides down at `speed` units a second and wraps, shown
// while the background is one of `places`. Only a player's window moves it; unattended runs draw it
// still, so that their pictures come to rest and a continued game's first picture is the one left.
class RainFall final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<RainFall>& fields);  // authored fields of templates

  std::vector<std::string> places;
  float speed = 900;
  float sheet = 1280;

  static void SetMoving(bool on) { s_moving = on; }

 protected:
  void Update() override;

 private:
  static inline bool s_moving = false;
  Platform::Ref<Background> m_background;
  bool m_shown = true;
};

}  // namespace Quillmark
