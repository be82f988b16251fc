#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class Button;
class RectTransform;
class ScrollRect;
}  // namespace Platform

namespace Quillmark {

// Reading the conversation back: while the player has scrolled up into the history, a "jump to
// latest" button (`latest`) brings the newest messages back, a click on the conversation is for
// reading (the continue control, `continueControl`, takes no tap), and the window's own pace
// waits. A scrollbar (`bar` inside `track`) shows where the view stands while the player scrolls,
// and fades a moment after.
class ReadingBack final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<ReadingBack>& fields);  // authored fields of templates

  Platform::Ref<Platform::ScrollRect> scroll;
  Platform::Ref<Platform::Button> latest;
  Platform::Ref<Platform::Button> continueControl;
  Platform::Ref<Platform::GameObject> track;
  Platform::Ref<Platform::RectTransform> bar;
  // How far up (in the conversation's units) the view must be to count as reading the history.
  float away = 48;
  // Seconds the scrollbar stays after the last scroll.
  float barSeconds = 1.2f;

  // The player has scrolled up into the history.
  bool readingHistory() const;
  // Back to the newest messages.
  void JumpToLatest();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PlaceBar();

  Platform::ListenerId m_scrollListener = 0;
  double m_scrolledAt = -1;
};

}  // namespace Quillmark
