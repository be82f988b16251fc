/*
 * Positions the marks around the conversation and decides when they show or sound. The container
 * stacks them by whole-pixel heights, with GetHeight and Stack sharing one rounding rule. The
 * input mark follows the queue's WaitForInput event, while the state marks react to game-loop
 * calls such as MoveNext and OnSelect. Boxes are set up in Awake, so it has to run before
 * rectTransform is used.
 */
#include "display/Feedbacks.h"

#include <cmath>

#include "engine/presentation/EventNames.h"
#include "engine/settings/EngineSettings.h"
#include "engine/story/IFictionObject.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

Platform::RectTransform* BoxOf(Platform::Component& component) {
  auto* box = component.GetComponent<Platform::RectTransform>();
  return box ? box : &component.gameObject().AddComponent<Platform::RectTransform>();
}

}  // namespace

void FeedbacksContainer::Awake() { m_rectTransform = BoxOf(*this); }

void FeedbacksContainer::Add(IFeedback& feedback) {
  // The owner is kept as a Ref beside the raw interface pointer, so that a destroyed mark is
  // noticed before the pointer is followed. A feedback that is no component is ignored.
  auto* owner = dynamic_cast<Platform::Component*>(&feedback);
  if (!owner) return;
  Platform::RectTransform& box = feedback.rectTransform();
  box.SetParent(m_rectTransform, false);
  box.SetAnchoredPosition3D({0, 0, 0});
  box.SetLocalScale({1, 1, 1});
  box.SetWidth(m_rectTransform->rect().width);
  m_feedbacks.push_back({Platform::Ref<Platform::Component>(owner), &feedback});
}

namespace {

// Truncates each height on its own before it is summed: marks of 20.7 and 10.6 give 20 + 10 = 30,
// not 31. Stack and GetHeight both use this so that positions and total agree.
int32_t StackedHeight(const IFeedback& feedback) {
  return static_cast<int32_t>(std::trunc(feedback.rectTransform().rect().height));
}

}  // namespace

int32_t FeedbacksContainer::GetHeight() const {
  int32_t height = 0;
  for (const Entry& entry : m_feedbacks) {
    Platform::Component* owner = entry.owner.Get();
    if (!owner || !owner->gameObject().activeSelf() || !entry.feedback->AffectFlow()) continue;
    height += StackedHeight(*entry.feedback);
  }
  return height;
}

void FeedbacksContainer::Stack() {
  int32_t height = 0;
  for (const Entry& entry : m_feedbacks) {
    Platform::Component* owner = entry.owner.Get();
    if (!owner || !entry.feedback->AffectFlow()) continue;
    Platform::RectTransform& box = entry.feedback->rectTransform();
    box.SetAnchoredPosition({box.anchoredPosition().x, static_cast<float>(height)});
    // An inactive mark is still placed but adds no height, so the next one takes the same
    // position.
    if (owner->gameObject().activeSelf()) height += StackedHeight(*entry.feedback);
  }
}

void GraphicFeedback::Fields(Platform::FieldList<GraphicFeedback>& fields) { QM_FIELD(fields, affectFlow); }

void GraphicFeedback::Awake() { m_rectTransform = BoxOf(*this); }

void GraphicFeedback::SetActive(bool value) { gameObject().SetActive(value); }

void PlayerInputFeedback::Fields(Platform::FieldList<PlayerInputFeedback>& fields) { QM_FIELD(fields, affectFlow); }

void PlayerInputFeedback::Start() {
  if (Queue* queue = Queue::instance()) {
    m_queue = *queue;
    Platform::Ref<PlayerInputFeedback> self(*this);
    m_listener = queue->WaitForInput.Add([self](bool waiting) {
      if (PlayerInputFeedback* mark = self.Get()) mark->SetActive(waiting);
    });
  }
  // Hiding the object does not remove the listener, so a later WaitForInput can show it again.
  // Without a queue there is no listener to do so.
  SetActive(false);
}

void PlayerInputFeedback::OnDestroy() {
  if (Queue* queue = m_queue.Get()) queue->WaitForInput.Remove(m_listener);
}

void StateFeedback::Awake() { m_rectTransform = BoxOf(*this); }

void OtherPlayerTurnFeedback::Fields(Platform::FieldList<OtherPlayerTurnFeedback>& fields) {
  QM_FIELD(fields, affectFlow);
}

void OtherPlayerTurnFeedback::OnFoundByGameSystem() {
  gameObject().SetActive(false);
  m_visible = false;
}

void OtherPlayerTurnFeedback::MoveNext(const std::vector<IFictionObject*>&, bool isThisPlayerTurn, bool autoSelect) {
  if (!m_online || autoSelect || isThisPlayerTurn) return;
  // Set before posting: LateUpdate would otherwise hide the object again once the queue had shown
  // it.
  m_visible = true;
  if (Queue* queue = Queue::instance()) queue->Post(Events::ShowFeedback{gameObject()});
}

void OtherPlayerTurnFeedback::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  if (obj && obj->isPlayerInput()) {
    gameObject().SetActive(false);
    m_visible = false;
  }
}

void OtherPlayerTurnFeedback::LateUpdate() {
  // The posted event may be handled after a selection has already cleared m_visible; this takes
  // the mark down again in that case.
  if (!m_visible) gameObject().SetActive(false);
}

void WaitingValidationFeedback::Fields(Platform::FieldList<WaitingValidationFeedback>& fields) {
  QM_FIELD(fields, affectFlow);
}

void WaitingValidationFeedback::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  gameObject().SetActive(true);
}

void WaitingValidationFeedback::MoveNext(const std::vector<IFictionObject*>&, bool, bool) {
  gameObject().SetActive(false);
}

void WaitingValidationFeedback::OnDeadEnd(bool) { gameObject().SetActive(false); }

void ReceivedMessageFeedback::Awake() {
  // The override replaces the base Awake, which sets the box that rectTransform dereferences.
  StateFeedback::Awake();
  m_action = GetComponent<Platform::AudioSource>();
  // A source is made even when no sound is set, so OnSelect can call Play without testing
  // m_action.
  if (!m_action) m_action = &gameObject().AddComponent<Platform::AudioSource>();
  const auto path = EngineSettings::instance().FindString("Received Message Sound");
  if (!path || path->empty()) return;
  m_action->clip = Platform::Resources::Load<Platform::AudioClip>(*path);
  if (!m_action->clip) Platform::Log::Warning("File is missing : " + *path, name());
}

void ReceivedMessageFeedback::MoveNext(const std::vector<IFictionObject*>&, bool isThisPlayerTurn, bool autoSelect) {
  if (m_online && !autoSelect && !isThisPlayerTurn) m_waiting = true;
}

void ReceivedMessageFeedback::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  // Armed by MoveNext and cleared after playing, so a remote turn rings at most once, at the first
  // selection after it.
  if (!m_waiting) return;
  m_action->Play();
  m_waiting = false;
}

}  // namespace Quillmark
