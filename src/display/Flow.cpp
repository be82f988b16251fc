/*
 * Gives the message column its box and its moving animation. Awake finds or adds the RectTransform
 * that the moves and GetHeight use; Initialize checks the settings record, then attaches and sets
 * up the animation it names.
 */
#include "display/Flow.h"

#include <stdexcept>

#include "display/AnimationBase.h"
#include "display/DisplaySettings.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Quillmark {

void Flow::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  if (!m_rectTransform) m_rectTransform = &gameObject().AddComponent<Platform::RectTransform>();
}

void Flow::Initialize(const AdjustableObjectData& data) {
  // The cast also accepts records derived from FlowData, such as MobileFlowData.
  const auto* flowData = dynamic_cast<const FlowData*>(&data);
  if (!flowData) throw std::invalid_argument("The flow of " + name() + " takes a FlowData record");
  Initialize(*flowData);
}

void Flow::Initialize(const FlowData& data) {
  animation = AddAnimation(gameObject(), data.animation);
  if (!animation) {
    Platform::Log::Warning("There is no flow animation named \"" + data.animation + "\"; the flow moves at once",
                           name());
    // The animation stays null here, so code using it must test it first.
    return;
  }
  animation->Initialize(data.duration, data.serializableCurve);
}

void Flow::MoveTo(Platform::Vector2 position) { m_rectTransform->SetAnchoredPosition(position); }

float Flow::GetHeight() const { return m_rectTransform->rect().height; }

}  // namespace Quillmark
