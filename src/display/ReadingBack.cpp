/*
 * Derives the state of the jump button, the continue control and the scrollbar from the scroll
 * view once per Update. Only the time of the last user scroll is carried between frames: a
 * listener added in Awake writes it and Update reads it to decide how long the bar stays. A
 * reference that is not set simply drops its part of the work.
 */
#include "display/ReadingBack.h"

#include <algorithm>
#include <cmath>

#include "display/DisplayParts.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

namespace Quillmark {

void ReadingBack::Fields(Platform::FieldList<ReadingBack>& fields) {
  QM_FIELD(fields, scroll);
  QM_FIELD(fields, latest);
  QM_FIELD(fields, continueControl);
  QM_FIELD(fields, track);
  QM_FIELD(fields, bar);
  QM_FIELD(fields, away);
  QM_FIELD(fields, barSeconds);
}

void ReadingBack::Awake() {
  // The listeners hold a Ref and look it up on each call, so one that fires after this component
  // is gone does nothing.
  const Platform::Ref<ReadingBack> self(this);
  if (Platform::Button* button = latest.Get())
    button->onClick.Add([self] {
      if (ReadingBack* reading = self.Get()) reading->JumpToLatest();
    });
  if (Platform::ScrollRect* view = scroll.Get())
    m_scrollListener = view->onScrolledByUser.Add([self] {
      if (ReadingBack* reading = self.Get()) reading->m_scrolledAt = Platform::Time::time();
    });
}

void ReadingBack::OnDestroy() {
  if (Platform::ScrollRect* view = scroll.Get()) view->onScrolledByUser.Remove(m_scrollListener);
}

// The comparison is strict: with `away` at 48, a content y of -60 counts as reading and -48 does
// not. Without a scroll view or content the answer is false, which leaves the continue control
// usable.
bool ReadingBack::readingHistory() const {
  const Platform::ScrollRect* view = scroll.Get();
  const Platform::RectTransform* content = view ? view->content.Get() : nullptr;
  // The content rests at its origin with the newest messages shown; reading back moves it down.
  return content && -content->anchoredPosition().y > away;
}

void ReadingBack::JumpToLatest() {
  if (Platform::ScrollRect* view = scroll.Get())
    if (auto* utilities = view->GetComponent<ScrollRectUtilities>()) utilities->ResetValue();
}

void ReadingBack::PlaceBar() {
  Platform::ScrollRect* view = scroll.Get();
  Platform::RectTransform* shown = bar.Get();
  const Platform::RectTransform* content = view ? view->content.Get() : nullptr;
  const auto* viewport = view ? view->GetComponent<Platform::RectTransform>() : nullptr;
  if (!shown || !content || !viewport) return;
  const float total = std::max(content->rect().height, viewport->rect().height);
  // A viewport of 600 over content of 2400 gives 0.25; the floor of 0.05 keeps the bar visible in
  // a very long history.
  const float share = total > 0 ? std::clamp(viewport->rect().height / total, 0.05f, 1.0f) : 1.0f;
  const float position = std::clamp(view->verticalNormalizedPosition(), 0.0f, 1.0f);
  // The bar spans `share` of its track, from the bottom (the newest) to the top (the oldest).
  shown->SetAnchorMin({0, position * (1 - share)});
  // Scaling the position by 1 - share keeps the bar inside its track: share 0.25 at position 0.5
  // spans 0.375 to 0.625, and at position 1 it spans 0.75 to 1.
  shown->SetAnchorMax({1, position * (1 - share) + share});
}

void ReadingBack::Update() {
  const bool reading = readingHistory();
  if (Platform::Button* button = latest.Get(); button && button->gameObject().activeSelf() != reading)
    button->gameObject().SetActive(reading);
  if (Platform::Button* control = continueControl.Get()) control->interactable = !reading;
  // A negative m_scrolledAt means the player has not scrolled yet, so the bar stays hidden at
  // startup.
  const bool barShown = m_scrolledAt >= 0 && Platform::Time::time() - m_scrolledAt < barSeconds;
  if (Platform::GameObject* shown = track.Get(); shown && shown->activeSelf() != barShown) shown->SetActive(barShown);
  if (barShown) PlaceBar();
}

}  // namespace Quillmark
