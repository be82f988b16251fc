/*
 * Shows or hides the rain by the current background and moves its sheet downwards in steps. Update
 * does the work at every frame; the queue listener set in Start only notes the time of the last
 * event, which Update compares with restAfter.
 */
#include "scenery/RainFall.h"

#include <algorithm>
#include <cmath>

#include "flow/queue/Queue.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "scenery/Background.h"

namespace Quillmark {

void RainFall::Fields(Platform::FieldList<RainFall>& fields) {
  QM_FIELD(fields, places);
  QM_FIELD(fields, speed);
  QM_FIELD(fields, sheet);
  QM_FIELD(fields, restAfter);
  QM_FIELD(fields, stepsPerSecond);
}

void RainFall::Start() {
  if (Queue* queue = Queue::instance()) {
    m_queue = queue;
    m_listener = queue->Executed.Add([this](const QueueObject&) { m_livelyAt = Platform::Time::time(); });
  }
}

void RainFall::OnDestroy() {
  // The listener captures this component, so it must not outlive it.
  if (Queue* queue = m_queue.Get()) queue->Executed.Remove(m_listener);
}

void RainFall::Update() {
  // Optional: without a background there is no place, so no rain.
  if (!m_background) m_background = Platform::FindObjectOfType<Background>(true);
  const Background* background = m_background.Get();
  std::string place = background ? background->currentName() : std::string();
  // "Town/Harbor" is looked up as "Harbor".
  if (const size_t slash = place.find_last_of('/'); slash != std::string::npos) place = place.substr(slash + 1);
  const bool shown = std::find(places.begin(), places.end(), place) != places.end();
  // m_shown starts out true, so a first frame away from the rain hides the children.
  if (shown != m_shown) {
    m_shown = shown;
    for (size_t i = 0; i < gameObject().childCount(); ++i) gameObject().GetChild(i).SetActive(shown);
  }
  auto* box = GetComponent<Platform::RectTransform>();
  if (!shown || !box || sheet <= 0) return;
  const double now = Platform::Time::time();
  const bool input = Platform::Input::GetMouseButton() || !Platform::Input::inputString().empty() ||
                     Platform::Input::GetKeyDown(Platform::KeyCode::Space) ||
                     Platform::Input::GetKeyDown(Platform::KeyCode::Return);
  if (input) m_livelyAt = now;
  if (s_moving && now - m_livelyAt < restAfter) m_sinceStep += Platform::Time::deltaTime();
  // At 15 steps a second a step is due after about 0.067 seconds and, at speed 900, moves about 60
  // units. Zero or less moves at every frame and avoids the division.
  if (stepsPerSecond <= 0 || m_sinceStep >= 1.0 / stepsPerSecond) {
    // With a sheet of 1280, 1270 + 60 wraps to 50; the second copy of the sheet hides the jump.
    m_fallen = std::fmod(m_fallen + m_sinceStep * speed, static_cast<double>(sheet));
    m_sinceStep = 0;
  }
  box->SetAnchoredPosition({box->anchoredPosition().x, static_cast<float>(sheet - m_fallen)});
}

}  // namespace Quillmark
