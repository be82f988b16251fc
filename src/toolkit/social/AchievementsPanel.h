#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"

namespace Platform {
class GameObject;
}

namespace Helper::Social {

// The achievements screen of this build: one line per achievement of the table, unlocked ones
// first, built under `list` each time the panel is shown or an achievement is unlocked.
class AchievementsPanel : public Platform::Component {
 public:
  Platform::Ref<Platform::GameObject> list;
  float rowHeight = 44;
  int fontSize = 22;

  // Shows the panel's object and lists the achievements.
  void Show();
  void Refresh();

  static void Fields(Platform::FieldList<AchievementsPanel>& f);

 protected:
  void OnEnable() override { Refresh(); }
};

}  // namespace Helper::Social
