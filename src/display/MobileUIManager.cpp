/*
 * Update compares the column's height with the last one seen and, on a change, grows the box and
 * slides the flow to the new height. LateUpdate then lines the feedback marks up with wherever the
 * flow stands in that frame. Restore records the height itself and uses MoveTo, so restored
 * content is not taken for a change and slid into place.
 */
#include "display/MobileUIManager.h"

#include "display/Buttons.h"
#include "display/DisplayParts.h"
#include "display/Feedbacks.h"
#include "display/Flow.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Quillmark {

void MobileUIManager::Awake() {
  UIManager::Awake();
  m_parent = m_rectTransform->parentRect();
  m_utilities = GetComponentInParent<ScrollRectUtilities>(true);
}

void MobileUIManager::Restore(const Nrbf::Hashtable& data, const IStory* story) {
  // Stays disabled while the base class restores, so Update does not react to a half-built column;
  // an exception enables it again before it travels on.
  SetEnabled(false);
  try {
    UIManager::Restore(data, story);
  } catch (...) {
    SetEnabled(true);
    throw;
  }
  SetEnabled(true);
  m_lastHeight = GetHeight();
  Resize();
  if (IFlow* column = flow()) column->MoveTo({column->rectTransform().anchoredPosition().x, m_lastHeight});
}

float MobileUIManager::GetHeight() const {
  IButtons* column = buttons();
  const float buttonsHeight = column ? column->GetHeight() : 0;
  const float margin = buttonsHeight != 0 ? static_cast<float>(m_margin) : 0;
  const IFlow* messages = flow();
  const float flowHeight = messages ? messages->GetHeight() : 0;
  const FeedbacksContainer* marks = feedbacks();
  const float marksHeight = marks ? static_cast<float>(marks->GetHeight()) : 0;
  return buttonsHeight + margin + flowHeight + marksHeight;
}

void MobileUIManager::Resize() {
  const float height = GetHeight();
  const float visible = m_parent ? m_parent->rect().height : 0;
  // With 800 visible and a box of 1000, a content height of 900 changes nothing and 1100 grows the
  // box to 1100.
  if (height > visible && height > m_rectTransform->rect().height) m_rectTransform->SetHeight(height);
}

void MobileUIManager::Update() {
  if (m_wait > 0) {
    --m_wait;
    return;
  }
  const float height = GetHeight();
  if (height == m_lastHeight) return;
  m_lastHeight = height;
  Resize();
  if (IFlow* column = flow()) column->SmoothMoveTo({column->rectTransform().anchoredPosition().x, height});
}

void MobileUIManager::LateUpdate() {
  FeedbacksContainer* marks = feedbacks();
  const IFlow* messages = flow();
  if (!marks || !messages) return;
  marks->Stack();
  Platform::RectTransform& box = marks->rectTransform();
  // Both rectangles are compared in their parent's space, so the parents have to be the same.
  if (box.parentRect() != messages->rectTransform().parentRect()) return;
  const float bottom = messages->rectTransform().RectInParent().y;
  const float wanted = bottom - static_cast<float>(marks->GetHeight());
  const Platform::Vector2 at = box.anchoredPosition();
  // Moves by the difference, so the box's own anchors and pivot don't matter: wanted -540 with the
  // bottom at -520 shifts it by -20.
  box.SetAnchoredPosition({at.x, at.y + wanted - box.RectInParent().y});
}

void MobileUIManager::InternalAddMessage(const std::string& text, const std::string& skin, bool thisPlayer) {
  if (ScrollRectUtilities* utilities = m_utilities.Get()) utilities->ResetValue();
  UIManager::InternalAddMessage(text, skin, thisPlayer);
}

}  // namespace Quillmark
