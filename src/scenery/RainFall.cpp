#include "scenery/RainFall.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "scenery/Background.h"

namespace Quillmark {

void RainFall::Fields(Platform::FieldList<RainFall>& fields) {
  QM_FIELD(fields, places);
  QM_FIELD(fields, speed);
  QM_FIELD(fields, sheet);
}

void RainFall::Update() {
  if (!m_background) m_background = Platform::FindObjectOfType<Background>(true);
  const Background* background = m_background.Get();
  std::string place = background ? background->currentName() : std::string();
  if (const size_t slash = place.find_last_of('/'); slash != std::string::npos) place = place.substr(slash + 1);
  const bool shown = std::find(places.begin(), places.end(), place) != places.end();
  if (shown != m_shown) {
    m_shown = shown;
    for (size_t i = 0; i < gameObject().childCount(); ++i) gameObject().GetChild(i).SetActive(shown);
  }
  auto* box = GetComponent<Platform::RectTransform>();
  if (!shown || !box || sheet <= 0) return;
  const double fallen = s_moving ? std::fmod(Platform::Time::time() * speed, static_cast<double>(sheet)) : 0.0;
  box->SetAnchoredPosition({box->anchoredPosition().x, static_cast<float>(sheet - fallen)});
}

}  // namespace Quillmark
