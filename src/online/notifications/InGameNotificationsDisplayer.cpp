/*
 * Shows notifications from the center as a timed banner and passes them on to listeners by type.
 * Add either shows a message at once or, while m_enabled is set, parks it in the waiting fields
 * and rewinds the current banner; ShowWaiting then takes it from there. Show starts the timer task
 * that ends in Hide. Components subscribe to the center when they start or are enabled, and must
 * unsubscribe because their callbacks capture this.
 */
#include "online/notifications/InGameNotificationsDisplayer.h"

#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Quillmark {

void InGameNotificationsDisplayer::Fields(Platform::FieldList<InGameNotificationsDisplayer>& f) {
  QM_FIELD(f, m_pop);
  QM_FIELD(f, m_lifeTime);
  QM_FIELD(f, m_text);
  QM_FIELD(f, m_notif);
  QM_FIELD(f, source);
  QM_FIELD(f, poping);
  QM_FIELD(f, m_actions);
}

void InGameNotificationsDisplayer::Start() {
  if (m_notif)
    if (auto* button = m_notif->GetComponent<Platform::Button>())
      m_clickListener = button->onClick.Add([this] { Click(); });
  // A banner added before Start has already set m_enabled and stays visible.
  if (m_notif && !m_enabled) m_notif->SetActive(false);
  m_subscription = NotificationsCenter::instance().onNotificationReceived.Add(
      [this](const Notification& notification) { Add(notification.type, notification.message); });
}

void InGameNotificationsDisplayer::OnDestroy() {
  if (auto* center = NotificationsCenter::TryInstance()) center->onNotificationReceived.Remove(m_subscription);
  if (m_notif && m_clickListener)
    if (auto* button = m_notif->GetComponent<Platform::Button>()) button->onClick.Remove(m_clickListener);
}

std::function<void()> InGameNotificationsDisplayer::GetActions(const std::string& type) {
  // The returned action points into m_actions, so that vector must not be resized or reordered
  // while a banner could still be tapped.
  for (NotificationAction& action : m_actions)
    if (action.notifType == type) return [event = &action.onNotificationClick] { event->Invoke(); };
  return {};
}

void InGameNotificationsDisplayer::Add(const std::string& type, const std::string& message) {
  Add(message, GetActions(type));
}

void InGameNotificationsDisplayer::Add(const std::string& message, std::function<void()> onClick) {
  // With the default three seconds, a message B arriving one second after A stops A's timer,
  // rewinds A and then gets its own full three seconds. A message C arriving during that rewind
  // overwrites B, which is never shown.
  if (m_enabled) {
    m_waitingMessage = message;
    m_waitingAction = std::move(onClick);
    m_hasWaiting = true;
    // The banner showing goes first; its own hiding no longer runs.
    StopTask(m_timer);
    if (m_pop)
      m_pop->Rewind([this] { ShowWaiting(); });
    else
      ShowWaiting();
    return;
  }
  if (m_text) m_text->SetText(message);
  m_onClick = std::move(onClick);
  Show();
}

void InGameNotificationsDisplayer::ShowWaiting() {
  // The flag is cleared by the first call, so a further rewind callback finds nothing to show and
  // leaves the banner alone.
  if (!m_hasWaiting) return;
  m_hasWaiting = false;
  if (m_text) m_text->SetText(m_waitingMessage);
  m_onClick = std::move(m_waitingAction);
  m_waitingAction = {};
  Show();
}

void InGameNotificationsDisplayer::Show() {
  if (m_notif) m_notif->SetActive(true);
  m_enabled = true;
  if (m_pop) m_pop->Play();
  // Show may be called while a timer runs; without this stop the older timer would hide the banner
  // early.
  StopTask(m_timer);
  m_timer = StartTask(HideLater());
  if (source && poping) source->PlayOneShot(poping);
}

Platform::Task InGameNotificationsDisplayer::HideLater() {
  co_await Platform::WaitSeconds(m_lifeTime);
  Hide();
}

// m_enabled stays true until the rewind is over, so a message arriving meanwhile goes to the
// waiting fields, and `done` shows it instead of hiding the banner.
void InGameNotificationsDisplayer::Hide() {
  auto done = [this] {
    if (m_hasWaiting) return ShowWaiting();
    if (m_notif) m_notif->SetActive(false);
    m_enabled = false;
  };
  if (m_pop)
    m_pop->Rewind(done);
  else
    done();
}

void InGameNotificationsDisplayer::Click() {
  if (m_onClick) m_onClick();
}

void NotificationListener::Fields(Platform::FieldList<NotificationListener>& f) {
  QM_FIELD(f, notifType);
  QM_FIELD(f, onNotificationReceived);
}

void NotificationListener::OnEnable() {
  m_subscription = NotificationsCenter::instance().onNotificationReceived.Add([this](const Notification& notification) {
    if (notification.type == notifType) onNotificationReceived.Invoke();
  });
}

// Undoes OnEnable, so that enabling again adds one listener and not a second one.
void NotificationListener::OnDisable() {
  if (auto* center = NotificationsCenter::TryInstance()) center->onNotificationReceived.Remove(m_subscription);
  m_subscription = 0;
}

void AskUserPermissionToShowNotifications::Start() { NotificationsCenter::instance().AskForUserPermission(); }

}  // namespace Quillmark
